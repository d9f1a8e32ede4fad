// The driver's JPEG decoder against libjpeg-turbo on the same 4:2:0 picture; after the runs
// the time of ours over theirs is printed as a ratio.
#include "gfx/FakePool.h"
#include "gfx/ImageWriters.h"
#include "toolkit/decoders/JpegDecode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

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
    vexo::gBS->FreePool(blt);
  }
}
BENCHMARK(BM_VexoJpegDecode)->Unit(benchmark::kMillisecond);

void BM_LibjpegTurboDecode(benchmark::State &state) {
  const auto &jpeg = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(vexo::test::DecodeJpegOracle(jpeg));
}
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.times.find("BM_VexoJpegDecode"), theirs = reporter.times.find("BM_LibjpegTurboDecode");
  if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0)
    std::printf("jpeg decode time ratio (vexo / libjpeg-turbo, 1024 x 768 4:2:0): %.2f\n", ours->second / theirs->second);
  benchmark::Shutdown();
  return 0;
}
