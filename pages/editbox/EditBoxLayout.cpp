// The edit box's page: a veil, a band, the title and prompt, the field and the Ok and Cancel
// buttons. Geometry is on the 1024 x 768 grid.
#include "pages/editbox/EditBoxLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/editbox/EditBox.h"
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

// These keys fill the gaps around those in the header, from the root's 0x9000 up to 0x9008, and
// serve as style ids too. The field is the exception: its key is 0x9006 but its style is 40966,
// which is 0xA006.
constexpr UINT32 kVeilKey = 0x9001, kBandKey = 0x9002, kOkKey = 0x9007, kCancelKey = 0x9008;
constexpr UINT32 kRootSubKind = 0x10100, kFieldSubKind = 0x1001F, kButtonSubKind = 0x10015, kTextSubKind = 0x10013;

// The field row's handler is CloseEditBox, so committing the text also ends the dialog.
// EditBox.cpp finds this row by its style id, not its key, so a changed style here leaves the
// field without the caller's buffer. Strings 503 and 504 must match the two ids that ShowEditBox
// overwrites.
constexpr LayoutRecord kEditBoxLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kEditBoxRootKey, kEditBoxRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kEditBoxRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kEditBoxRootKey, kBandKey, kBandKey},
    {nullptr, 503, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kEditBoxRootKey, kEditBoxTitleKey,
     kEditBoxTitleKey},
    {nullptr, 504, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kEditBoxRootKey, kEditBoxPromptKey,
     kEditBoxPromptKey},
    {CloseEditBox, 0, Code(ValueKind::Text), Code(WidgetKind::EditBox), kEditBoxRootKey, kEditBoxFieldKey,
     kEditBoxFieldStyle},
    {OnEditBoxOk, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kEditBoxRootKey, kOkKey, kOkKey},
    {CloseEditBox, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kEditBoxRootKey, kCancelKey, kCancelKey},
};
// Root, two images, two labels, the field and two buttons: a changed row count fails the build
// here.
static_assert(std::size(kEditBoxLayoutTable) == 8);

// The field's rule is the one that names a display format, TextLimits, and like the root it has
// FALSE, TRUE where the labels have TRUE, FALSE. Veil and band need no rule.
constexpr OwnKeyRule kEditBoxRules[] = {
    {kEditBoxRootKey, kRootSubKind, FALSE, TRUE},
    {kEditBoxTitleKey, kTextSubKind, TRUE, FALSE},
    {kEditBoxPromptKey, kTextSubKind, TRUE, FALSE},
    {kEditBoxFieldKey, kFieldSubKind, FALSE, TRUE, FALSE, Code(toolkit::DisplayFormat::TextLimits)},
    {kOkKey, kButtonSubKind, TRUE, TRUE, TRUE},
    {kCancelKey, kButtonSubKind, TRUE, TRUE, TRUE},
};

// The title, the prompt and the field share the left edge x 222. The field spans y 475 to 505 (475
// + 30), which leaves 21 units above the buttons at 526, so a taller field means moving the
// buttons as well.
constexpr StyleRow kEditBoxStyleTable[] = {
    StyleValue(kEditBoxRootKey, 301, 0), StyleValue(kEditBoxRootKey, 302, 0), StyleValue(kEditBoxRootKey, 303, 1024),
    StyleValue(kEditBoxRootKey, 304, 786), StyleEnd(kEditBoxRootKey),
    VEXO_DIALOG_VEIL(kVeilKey),
    VEXO_DIALOG_BAND(kBandKey, 229, 400),
    VEXO_DIALOG_LABEL(kEditBoxTitleKey, 222, 239, 512, 18, palette::kText),
    VEXO_DIALOG_LABEL(kEditBoxPromptKey, 222, 275, 512, 14, palette::kText),
    // The field: the edit looks of the engine's rows.
    StyleValue(kEditBoxFieldStyle, 301, 222), StyleValue(kEditBoxFieldStyle, 302, 475),
    StyleValue(kEditBoxFieldStyle, 303, 522), StyleValue(kEditBoxFieldStyle, 304, 30),
    StyleValue(kEditBoxFieldStyle, 310, 16), StyleValue(kEditBoxFieldStyle, 305, palette::kText),
    StyleGuid(kEditBoxFieldStyle, 309, kDialogFont), StyleValue(kEditBoxFieldStyle, 1000, palette::kFieldBorder),
    StyleValue(kEditBoxFieldStyle, 1001, palette::kAccentCyan), StyleValue(kEditBoxFieldStyle, 1005, palette::kFieldFill),
    StyleValue(kEditBoxFieldStyle, 1006, palette::kFieldFill), StyleEnd(kEditBoxFieldStyle),
    VEXO_DIALOG_BUTTON(kOkKey, 470, 526),
    VEXO_DIALOG_BUTTON(kCancelKey, 610, 526),
    toolkit::kStyleTableEnd,
};

// The trailing size is that of the record BuildEditBoxPage reaches through StaticRoutinesOf to set
// Target and TargetSize. The message box's page leaves this member out, having no field to bind.
constexpr StaticPageTable kEditBoxPage = {kEditBoxLayoutTable, kEditBoxRules, kRootSubKind, kEditBoxStyleTable,
                                          sizeof(toolkit::StaticItemRoutines)};

}  // namespace

const StaticPageTable &EditBoxPageTable() { return kEditBoxPage; }

}  // namespace vexo::pages
