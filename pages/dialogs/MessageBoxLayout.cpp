// The message-box page: a veil over the screen, a band across it with the title and the text,
// and the Ok and Cancel buttons. Geometry is on the 1024 x 768 grid.
#include "pages/dialogs/MessageBoxLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/dialogs/MessageBoxActions.h"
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

// The four ids repeat the node keys of their rows (63 to 66), so a row and its style share one
// number. The title and text keys 65 and 66 come from the header, so a change there must be made
// here too.
constexpr UINT32 kVeilStyle = 63, kBandStyle = 64, kTitleStyle = 65, kTextStyle = 66;

// The root comes first with parent 0, and the other six rows name it as their parent. Title and
// text carry string id 0, while the buttons carry fixed strings 56 and 57 and are the two rows
// with a handler.
constexpr LayoutRecord kMessageBoxLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kMessageBoxRootKey, kMessageBoxRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kMessageBoxRootKey, 63, kVeilStyle},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kMessageBoxRootKey, 64, kBandStyle},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kMessageBoxRootKey, kMessageBoxTitleKey, kTitleStyle},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kMessageBoxRootKey, kMessageBoxTextKey, kTextStyle},
    {RunMessageBoxAction, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kMessageBoxRootKey, kMessageBoxOkKey,
     kMessageBoxOkStyle},
    {OnMessageBoxCancel, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kMessageBoxRootKey, kMessageBoxCancelKey,
     kMessageBoxCancelStyle},
};
// Stops the build when a row is added or dropped without this count being looked at again.
static_assert(std::size(kMessageBoxLayoutTable) == 7);

// The root's sub-kind here must stay the one given in kMessageBoxPage. Veil and band have no rule.
constexpr OwnKeyRule kMessageBoxRules[] = {
    {kMessageBoxRootKey, kMessageBoxRootSubKind, FALSE, TRUE},
    {kMessageBoxTitleKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxTextKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxOkKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxCancelKey, kDriverTextSubKind, TRUE, FALSE},
};

// Properties 301 to 304 are x, y, width and height, so the root covers the whole grid. The last
// button style belongs to no row of the table: its id is 0x4300 | 67 = 0x4343, which cannot
// collide with the row styles 62 to 68.
constexpr StyleRow kMessageBoxStyleTable[] = {
    StyleValue(kMessageBoxRootKey, 301, 0), StyleValue(kMessageBoxRootKey, 302, 0),
    StyleValue(kMessageBoxRootKey, 303, 1024), StyleValue(kMessageBoxRootKey, 304, 768), StyleEnd(kMessageBoxRootKey),
    VEXO_DIALOG_VEIL(kVeilStyle),
    VEXO_DIALOG_BAND(kBandStyle, 229, 350),
    VEXO_DIALOG_LABEL(kTitleStyle, 225, 239, 600, 18, palette::kText),
    VEXO_DIALOG_LABEL(kTextStyle, 225, 279, 600, 14, palette::kText),
    VEXO_DIALOG_BUTTON(kMessageBoxOkStyle, 520, 534),
    VEXO_DIALOG_BUTTON(kMessageBoxCancelStyle, 660, 534),
    VEXO_DIALOG_BUTTON(kMessageBoxOkAloneStyle, 480, 534),
    toolkit::kStyleTableEnd,
};

constexpr StaticPageTable kMessageBoxPage = {kMessageBoxLayoutTable, kMessageBoxRules, kMessageBoxRootSubKind,
                                             kMessageBoxStyleTable};

}  // namespace

// The table is a constant with static lifetime, so callers may keep the reference and have nothing
// to free.
const StaticPageTable &MessageBoxPageTable() { return kMessageBoxPage; }

}  // namespace vexo::pages
