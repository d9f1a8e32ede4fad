// The progress box's page: a veil, a band, the title, the text, the percentage line and the bar.
// Geometry is on the 1024 x 768 grid.
#include "pages/progress/ProgressLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages {
namespace {

namespace palette = toolkit::palette;
using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// Describes the progress page as constant tables joined by node keys: the layout gives widgets and
// parents, the rules give sub-kinds, and the styles give places. Every other node hangs directly
// from the root, so positions count from the corner of the whole grid and not from the band.
constexpr UINT32 kVeilKey = 70, kBandKey = 71;

// The three labels start with text id 0; SetProgressTexts fills them in for each open and update.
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

// The veil and the band have no rule here. The last column is FALSE throughout, whereas the popup
// list sets it to have its nodes report to the engine callback.
constexpr OwnKeyRule kProgressRules[] = {
    {kProgressRootKey, kProgressRootSubKind, FALSE, FALSE},
    {kProgressTitleKey, 0x10030, TRUE, FALSE},
    {kProgressTextKey, 0x10030, TRUE, FALSE},
    {kProgressLineKey, 0x10030, TRUE, FALSE},
    {kProgressBarKey, kProgressBarSubKind, FALSE, FALSE},
};

// The percentage line and the bar both use 300 and 400, which keeps the text lined up above the
// bar; move or resize them together.
constexpr StyleRow kProgressStyleTable[] = {
    StyleValue(kProgressRootKey, 301, 0), StyleValue(kProgressRootKey, 302, 0),
    StyleValue(kProgressRootKey, 303, 1024), StyleValue(kProgressRootKey, 304, 768), StyleEnd(kProgressRootKey),
    VEXO_DIALOG_VEIL(kVeilKey),
    VEXO_DIALOG_BAND(kBandKey, 229, 350),
    VEXO_DIALOG_LABEL(kProgressTitleKey, 225, 254, 600, 18, palette::kText),
    VEXO_DIALOG_LABEL(kProgressTextKey, 225, 304, 600, 14, palette::kText),
    VEXO_DIALOG_LABEL(kProgressLineKey, 300, 404, 400, 14, palette::kText),
    StyleValue(kProgressBarKey, 301, 300), StyleValue(kProgressBarKey, 302, 450), StyleValue(kProgressBarKey, 303, 400),
    StyleValue(kProgressBarKey, 304, 30), StyleEnd(kProgressBarKey),
    toolkit::kStyleTableEnd,
};

// The bar's block also says where its percentage is kept (a StaticItemRoutines target).
constexpr StaticPageTable kProgressPage = {kProgressLayoutTable, kProgressRules, kProgressRootSubKind,
                                           kProgressStyleTable, sizeof(toolkit::StaticItemRoutines)};

}  // namespace

// BuildProgressPage passes this table to the builder, then fills in the bar's target itself, since
// the table gives only the block's size.
const StaticPageTable &ProgressPageTable() { return kProgressPage; }

}  // namespace vexo::pages
