// The driver's JPEG decoder against libjpeg-turbo on the same 4:2:0 picture; after the runs
// the median time of ours over the median of theirs is printed as a ratio.
#include "bench/MedianRatio.h"
#include "gfx/FakePool.h"
#include "gfx/ImageWriters.h"
#include "toolkit/decoders/JpegDecode.h"

#include <benchmark/benchmark.h>


namespace {

// Encoded on the first call and kept, so both decoders read the same bytes. Each benchmark calls
// this before its loop, which keeps the encoding out of the timing.
const std::vector<uint8_t> &Picture() {
  static const std::vector<uint8_t> jpeg = [] {
    vexo::test::JpegOptions o;
    o.quality = 90;
    o.lumaH = o.lumaV = 2;
    return vexo::test::EncodeJpeg(vexo::test::MakeTestPicture(1024, 768), o);
  }();
  return jpeg;
}

void BM_VexoJpegDecode(benchmark::State &state) {
  // Declared outside the loop so that it outlives every picture freed through gBS.
  vexo::test::FakePool pool;
  const auto &jpeg = Picture();
  for (auto _ : state) {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL *blt = nullptr;
    UINTN size = 0, h = 0, w = 0, stride = 0;
    if (vexo::toolkit::JpegDecode(jpeg.data(), jpeg.size(), &blt, &size, &h, &w, &stride) != EFI_SUCCESS) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(blt);
    // The free is inside the timed loop and counts towards our decode time; without it each
    // iteration would keep another picture allocated.
    vexo::gBS->FreePool(blt);
  }
}
BENCHMARK(BM_VexoJpegDecode)->Unit(benchmark::kMillisecond)->Repetitions(vexo::bench::kRepetitions);

void BM_LibjpegTurboDecode(benchmark::State &state) {
  const auto &jpeg = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::test::DecodeJpegOracle(jpeg));
}
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond)->Repetitions(vexo::bench::kRepetitions);

}  // namespace

int main(int argc, char **argv) {
  // Both names must equal the registered function names, or the medians are 0 and no ratio is
  // printed.
  return vexo::bench::RunAndPrintRatio(argc, argv, "jpeg decode time ratio (vexo / libjpeg-turbo, 1024 x 768 4:2:0, medians)",
                                       "BM_VexoJpegDecode", "BM_LibjpegTurboDecode");
}
