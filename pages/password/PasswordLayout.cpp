// The password dialog's page: a veil, a band with the title, three rows of a label and a
// password box (current, new, confirm), and the Ok and Cancel buttons. Geometry is on the
// 1024 x 768 grid.
#include "pages/password/PasswordLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/password/PasswordDialog.h"
#include "toolkit/nodes/NodeCodes.h"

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

// Keys used by this page's tables alone. Those the dialog code looks up, such as kCurrentLabelKey
// and the box keys, come from the header.
constexpr UINT32 kVeilKey = 25, kBandKey = 26, kTitleKey = 27, kRowsKey = 28;
constexpr UINT32 kNewRowKey = 32, kNewLabelKey = 33, kConfirmRowKey = 35, kConfirmLabelKey = 36;
constexpr UINT32 kTextSubKind = 0x10030;

constexpr UINT32 kText = Code(ValueKind::Text);
// Used by the three boxes only. Their rows carry 0 where the text rows carry a string number,
// since their content comes from the question bound later.
constexpr UINT32 kSecret = Code(ValueKind::Password);

// Each record names its parent by key, and the root names 0. The current box hangs under its row,
// the row under the list, and the list under the root. BindPasswordDialog hides the box's parent
// along with the box, so a box must stay a direct child of its own row; an extra container between
// them would be hidden instead of the row. Only the two buttons have a routine.
constexpr LayoutRecord kPasswordLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kPasswordRootKey, kPasswordRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kPasswordRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kPasswordRootKey, kBandKey, kBandKey},
    {nullptr, 19, kText, Code(WidgetKind::TextLabel), kPasswordRootKey, kTitleKey, kTitleKey},
    {nullptr, 0, 0, Code(WidgetKind::VerticalListContainer), kPasswordRootKey, kRowsKey, kRowsKey},
    {nullptr, 0, 0, Code(WidgetKind::RowContainer), kRowsKey, kCurrentRowKey, kCurrentRowKey},
    {nullptr, 67, kText, Code(WidgetKind::TextLabel), kCurrentRowKey, kCurrentLabelKey, kCurrentLabelKey},
    {nullptr, 0, kSecret, Code(WidgetKind::EditBox), kCurrentRowKey, kCurrentBoxKey, kCurrentBoxKey},
    {nullptr, 0, 0, Code(WidgetKind::RowContainer), kRowsKey, kNewRowKey, kNewRowKey},
    {nullptr, 68, kText, Code(WidgetKind::TextLabel), kNewRowKey, kNewLabelKey, kNewLabelKey},
    {nullptr, 0, kSecret, Code(WidgetKind::EditBox), kNewRowKey, kNewBoxKey, kNewBoxKey},
    {nullptr, 0, 0, Code(WidgetKind::RowContainer), kRowsKey, kConfirmRowKey, kConfirmRowKey},
    {nullptr, 69, kText, Code(WidgetKind::TextLabel), kConfirmRowKey, kConfirmLabelKey, kConfirmLabelKey},
    {nullptr, 0, kSecret, Code(WidgetKind::EditBox), kConfirmRowKey, kConfirmBoxKey, kConfirmBoxKey},
    {OnPasswordDialogOk, 56, kText, Code(WidgetKind::Button), kPasswordRootKey, kPasswordOkKey, kPasswordOkKey},
    {OnPasswordDialogCancel, 57, kText, Code(WidgetKind::Button), kPasswordRootKey, kPasswordCancelKey,
     kPasswordCancelKey},
};
// Adding or removing a record means changing this count too.
static_assert(std::size(kPasswordLayoutTable) == 16);

// Shared by the three box rules, so the current, new and confirm boxes cannot differ in format.
constexpr UINT32 kBoxFormat = Code(toolkit::DisplayFormat::TextLimits);

// Labels and buttons share one sub-kind and differ only in the fourth value; the root and the
// boxes have sub-kinds of their own. The box rules spell out the fifth value, FALSE, only because
// the format after it is given by position. The veil, the band, the list and its rows have no
// rule.
constexpr OwnKeyRule kPasswordRules[] = {
    {kPasswordRootKey, kPasswordRootSubKind, FALSE, TRUE},
    {kTitleKey, kTextSubKind, TRUE, FALSE},
    {kCurrentLabelKey, kTextSubKind, TRUE, FALSE},
    {kNewLabelKey, kTextSubKind, TRUE, FALSE},
    {kConfirmLabelKey, kTextSubKind, TRUE, FALSE},
    {kCurrentBoxKey, kPasswordBoxSubKind, FALSE, TRUE, FALSE, kBoxFormat},
    {kNewBoxKey, kPasswordBoxSubKind, FALSE, TRUE, FALSE, kBoxFormat},
    {kConfirmBoxKey, kPasswordBoxSubKind, FALSE, TRUE, FALSE, kBoxFormat},
    {kPasswordOkKey, kTextSubKind, TRUE, TRUE},
    {kPasswordCancelKey, kTextSubKind, TRUE, TRUE},
};

// A password box: the edit looks of the engine's rows.
#define VEXO_PASSWORD_BOX(Style)                                                                            \
  StyleValue(Style, 303, 280), StyleValue(Style, 304, 30), StyleValue(Style, 310, 15),                     \
      StyleValue(Style, 305, palette::kText), StyleGuid(Style, 309, kDialogFont),                          \
      StyleValue(Style, 1000, palette::kFieldBorder), StyleValue(Style, 1001, palette::kAccentCyan),       \
      StyleValue(Style, 1005, palette::kFieldFill), StyleValue(Style, 1006, palette::kFieldFill), StyleEnd(Style)
// As wide as 200 beside a box of 280, which takes 480 of the row's 600. Both are 30 high and fit
// the row's 40.
#define VEXO_PASSWORD_LABEL(Style)                                                                          \
  StyleValue(Style, 303, 200), StyleValue(Style, 304, 30), StyleValue(Style, 310, 15),                     \
      StyleValue(Style, 305, palette::kText), StyleGuid(Style, 309, kDialogFont), StyleEnd(Style)
// Like the two macros above, it closes its own block with StyleEnd, so a use in the table needs
// nothing but a comma after it.
#define VEXO_PASSWORD_ROW(Style) StyleValue(Style, 303, 600), StyleValue(Style, 304, 40), StyleEnd(Style)

// The list starts at 350 and is 140 high, so it ends at 490, above the buttons at 526. Its three
// rows of 40 take 120 of the 140; a fourth would need 160, and the list and the buttons would have
// to move. A node's style is tied to it by key, so a key changed in the layout must be the same
// constant here. The end marker has to stay last.
constexpr StyleRow kPasswordStyleTable[] = {
    StyleValue(kPasswordRootKey, 301, 0), StyleValue(kPasswordRootKey, 302, 0),
    StyleValue(kPasswordRootKey, 303, 1024), StyleValue(kPasswordRootKey, 304, 768), StyleEnd(kPasswordRootKey),
    VEXO_DIALOG_VEIL(kVeilKey),
    VEXO_DIALOG_BAND(kBandKey, 229, 350),
    VEXO_DIALOG_LABEL(kTitleKey, 200, 244, 600, 25, palette::kText),
    StyleValue(kRowsKey, 301, 200), StyleValue(kRowsKey, 302, 350), StyleValue(kRowsKey, 303, 600),
    StyleValue(kRowsKey, 304, 140), StyleValue(kRowsKey, 347, 6), StyleEnd(kRowsKey),
    VEXO_PASSWORD_ROW(kCurrentRowKey), VEXO_PASSWORD_LABEL(kCurrentLabelKey), VEXO_PASSWORD_BOX(kCurrentBoxKey),
    VEXO_PASSWORD_ROW(kNewRowKey), VEXO_PASSWORD_LABEL(kNewLabelKey), VEXO_PASSWORD_BOX(kNewBoxKey),
    VEXO_PASSWORD_ROW(kConfirmRowKey), VEXO_PASSWORD_LABEL(kConfirmLabelKey), VEXO_PASSWORD_BOX(kConfirmBoxKey),
    VEXO_DIALOG_BUTTON(kPasswordOkKey, 500, 526),
    VEXO_DIALOG_BUTTON(kPasswordCancelKey, 636, 526),
    toolkit::kStyleTableEnd,
};

#undef VEXO_PASSWORD_BOX
#undef VEXO_PASSWORD_LABEL
#undef VEXO_PASSWORD_ROW

// Ties the layout, rules and styles together; the three must agree on their keys.
constexpr StaticPageTable kPasswordPage = {kPasswordLayoutTable, kPasswordRules, kPasswordRootSubKind,
                                           kPasswordStyleTable, sizeof(toolkit::StaticItemData)};

}  // namespace

// The table has static storage, so the reference stays valid across every rebuild of the page.
const StaticPageTable &PasswordPageTable() { return kPasswordPage; }

}  // namespace vexo::pages
