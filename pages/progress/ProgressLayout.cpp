// The progress box's page: a veil, a band, the title, the text, the percentage line and the bar.
// Geometry is on the 1024 x 768 grid.
#include "pages/progress/ProgressLayout.h"

#include <iterator>

#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {
namespace {

namespace palette = toolkit::palette;
using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kVeilKey = 70, kBandKey = 71;
constexpr const EFI_GUID &kProgressFont = toolkit::kGuiFontGuids[0];

constexpr LayoutRecord kProgressLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, kProgressRootKey, kProgressRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kProgressRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kProgressRootKey, kBandKey, kBandKey},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kProgressRootKey, kProgressTitleKey,
     kProgressTitleKey},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kProgressRootKey, kProgressTextKey,
     kProgressTextKey},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kProgressRootKey, kProgressLineKey,
     kProgressLineKey},
    {nullptr, 0, Code(ValueKind::Signed64), Code(WidgetKind::ProgressBar), kProgressRootKey, kProgressBarKey,
     kProgressBarKey},
};
static_assert(std::size(kProgressLayoutTable) == 7);

constexpr OwnKeyRule kProgressRules[] = {
    {kProgressRootKey, kProgressRootSubKind, FALSE, FALSE},
    {kProgressTitleKey, 0x10030, TRUE, FALSE},
    {kProgressTextKey, 0x10030, TRUE, FALSE},
    {kProgressLineKey, 0x10030, TRUE, FALSE},
    {kProgressBarKey, kProgressBarSubKind, FALSE, FALSE},
};

#define VEXO_PROGRESS_FILL(Style, Colour)                                                             \
  StyleValue(Style, 306, Colour), StyleValue(Style, 1005, Colour), StyleValue(Style, 1006, Colour),   \
      StyleValue(Style, 1007, Colour), StyleValue(Style, 1008, Colour), StyleValue(Style, 1009, Colour)

#define VEXO_PROGRESS_LABEL(Style, X, Y, Width, Size)                                                  \
  StyleValue(Style, 301, X), StyleValue(Style, 302, Y), StyleValue(Style, 303, Width),                 \
      StyleValue(Style, 310, Size), StyleValue(Style, 305, palette::kText), StyleValue(Style, 330, 1), \
      StyleGuid(Style, 309, kProgressFont), StyleEnd(Style)

constexpr StyleRow kProgressStyleTable[] = {
    StyleValue(kProgressRootKey, 301, 0), StyleValue(kProgressRootKey, 302, 0),
    StyleValue(kProgressRootKey, 303, 1024), StyleValue(kProgressRootKey, 304, 768), StyleEnd(kProgressRootKey),
    StyleValue(kVeilKey, 301, 0), StyleValue(kVeilKey, 302, 0), StyleValue(kVeilKey, 303, 1024),
    StyleValue(kVeilKey, 304, 768), VEXO_PROGRESS_FILL(kVeilKey, 0xFF000000), StyleValue(kVeilKey, 329, 70),
    StyleEnd(kVeilKey),
    StyleValue(kBandKey, 301, 0), StyleValue(kBandKey, 302, 229), StyleValue(kBandKey, 303, 1024),
    StyleValue(kBandKey, 304, 350), VEXO_PROGRESS_FILL(kBandKey, 0xFF2B2C2D), StyleEnd(kBandKey),
    VEXO_PROGRESS_LABEL(kProgressTitleKey, 225, 254, 600, 18),
    VEXO_PROGRESS_LABEL(kProgressTextKey, 225, 304, 600, 14),
    VEXO_PROGRESS_LABEL(kProgressLineKey, 300, 404, 400, 14),
    StyleValue(kProgressBarKey, 301, 300), StyleValue(kProgressBarKey, 302, 450), StyleValue(kProgressBarKey, 303, 400),
    StyleValue(kProgressBarKey, 304, 30), StyleEnd(kProgressBarKey),
    toolkit::kStyleTableEnd,
};

#undef VEXO_PROGRESS_FILL
#undef VEXO_PROGRESS_LABEL

// The bar's block also says where its percentage is kept (a StaticItemRoutines target).
constexpr StaticPageTable kProgressPage = {kProgressLayoutTable, kProgressRules, kProgressRootSubKind,
                                           kProgressStyleTable, sizeof(toolkit::StaticItemRoutines)};

}  // namespace

const StaticPageTable &ProgressPageTable() { return kProgressPage; }

}  // namespace vexo::pages
