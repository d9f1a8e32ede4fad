// A page of setup text through the canvas: 60 rows at 1024 x 768, white on the navy ground,
// each a prompt drawn at the left and a value measured the way the toolkit lays text out and
// drawn right-aligned, against one memory copy of the full frame; after the runs the median
// time of the page over the median of the copy is printed as a ratio.
#include "bench/MedianRatio.h"
#include "gfx/Canvas.h"
#include "toolkit/text/TextMeasure.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace gfx = vexo::gfx;

constexpr int kWidth = 1024, kHeight = 768, kLines = 60;
constexpr float kPromptX = 24, kValueRight = 1000;

const char16_t *const kSetupLines[] = {
    u"Main   Ai Tweaker   Advanced   Monitor   Boot   Tool   Exit",
    u"BIOS Information",
    u"BIOS Version                          0403  x64",
    u"Build Date                            12/27/2026",
    u"Processor Speed                       4200 MHz",
    u"Total Memory                          32768 MB (DDR5)",
    u"System Language                       [English]",
    u"System Date                           [Sunday 12/27/2026]",
    u"System Time                           [16:30:49]",
    u"SATA Port 1                           Samsung SSD 870 EVO (500.1GB)",
    u"SATA Port 2                           Empty",
    u"Fast Boot                             [Enabled]",
    u"Boot Option #1                        [Windows Boot Manager (P1: NVMe)]",
    u"CPU Fan Speed                         1184 RPM",
    u"CPU Core Voltage                      1.248 V",
    u"Secure Boot                           [Other OS]",
};

struct Page {
  gfx::Bitmap bitmap;
  gfx::Canvas canvas;
  gfx::Paint paint;
  std::vector<std::u16string> prompts, values;  // a row's text before and after its run of blanks

  Page() {
    bitmap.Allocate(kWidth, kHeight);
    canvas.SetTarget(bitmap);
    paint.SetTypeface(gfx::Typeface::MakeFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    paint.SetTextSize(11);
    paint.SetAntiAlias(true);
    paint.SetColor(0xFFFFFFFF);
    for (int i = 0; i < kLines; ++i) {
      const std::u16string line = kSetupLines[i % std::size(kSetupLines)];
      const size_t gap = line.find(u"  ");
      prompts.push_back(line.substr(0, gap));
      const size_t value = gap == std::u16string::npos ? line.size() : line.find_first_not_of(u' ', gap);
      values.push_back(value == std::u16string::npos ? u"" : line.substr(value));
    }
  }
};

void BM_SetupTextPage(benchmark::State &state) {
  static Page page;
  if (!page.paint.GetTypeface()) {
    state.SkipWithError("font missing");
    return;
  }
  page.bitmap.Erase(0xFF102040);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      const float y = 11.0f + i * 12.75f;
      const std::u16string &prompt = page.prompts[i], &value = page.values[i];
      page.canvas.DrawText(prompt.data(), prompt.size(), kPromptX, y, page.paint);
      const auto *text = reinterpret_cast<const CHAR16 *>(value.data());
      const INT32 width = vexo::toolkit::MeasureTextWidth(text, text + value.size(), page.paint);
      page.canvas.DrawText(value.data(), value.size(), kValueRight - (float)width, y, page.paint);
    }
    benchmark::DoNotOptimize(page.bitmap.Pixels());
  }
}
BENCHMARK(BM_SetupTextPage)->Unit(benchmark::kMicrosecond)->Repetitions(vexo::bench::kRepetitions);

void BM_FullFrameCopy(benchmark::State &state) {
  std::vector<uint32_t> from((size_t)kWidth * kHeight, 0xFF102040), to((size_t)kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMicrosecond)->Repetitions(vexo::bench::kRepetitions);

}  // namespace

int main(int argc, char **argv) {
  return vexo::bench::RunAndPrintRatio(argc, argv, "text page time ratio (60 setup rows measured and drawn at 1024 x 768 / one full-frame copy, medians)",
                                       "BM_SetupTextPage", "BM_FullFrameCopy");
}
