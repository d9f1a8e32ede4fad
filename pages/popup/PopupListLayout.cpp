// The popup list's page: a veil, a band with the title, the help line, a separator, the list
// and the Ok and Cancel buttons. Geometry is on the 1024 x 768 grid.
#include "pages/popup/PopupListLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/popup/PopupList.h"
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

// Describes the popup page as constant tables that the page builder turns into nodes. The layout
// table gives each node its widget, parent and key, the rules give it a sub-kind, and the style
// rows place it; the three meet through the key, so a new node has to be considered in all of
// them. Parents stand before their children. The keys declared here serve this page's tables
// alone, while the header's keys also let the popup code find the labels and the list.
constexpr UINT32 kVeilKey = 18, kBandKey = 24, kSeparatorKey = 26, kListAreaKey = 25, kButtonAreaKey = 28;

// The band is a page container, which places its children where their styles say (a row
// container would lay them out as one question row, the list beside the title).
constexpr LayoutRecord kPopupListLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kPopupRootKey, kPopupRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kPopupRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kPopupRootKey, kBandKey, kBandKey},
    {nullptr, 120, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kBandKey, kPopupTitleKey, kPopupTitleKey},
    {nullptr, 75, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kBandKey, kPopupHelpKey, kPopupHelpKey},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kBandKey, kSeparatorKey, kSeparatorKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kBandKey, kListAreaKey, kListAreaKey},
    {nullptr, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), kListAreaKey, kPopupListKey, kPopupListKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kListAreaKey, kButtonAreaKey, kButtonAreaKey},
    {OnPopupListOk, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kButtonAreaKey, kPopupOkKey, kPopupOkKey},
    {OnPopupListCancel, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kButtonAreaKey, kPopupCancelKey,
     kPopupCancelKey},
};
// The rules below have eleven entries as well, one for each of these rows. Adding or dropping a
// row stops the build here until the number is changed, a reminder to bring the rules and styles
// along.
static_assert(std::size(kPopupListLayoutTable) == 11);

// Every node reports to the engine callback.
constexpr OwnKeyRule kPopupListRules[] = {
    {kPopupRootKey, kPopupListRootSubKind, FALSE, TRUE}, {kVeilKey, 0, FALSE, TRUE},
    {kBandKey, 0, FALSE, TRUE},                          {kPopupTitleKey, 0x10030, TRUE, TRUE},
    {kPopupHelpKey, 0x10030, TRUE, TRUE},                {kSeparatorKey, 0, FALSE, TRUE},
    {kListAreaKey, 0, FALSE, TRUE},                      {kPopupListKey, kPopupListSubKind, FALSE, TRUE},
    {kButtonAreaKey, 0, FALSE, TRUE},                    {kPopupOkKey, 0x10030, TRUE, TRUE},
    {kPopupCancelKey, 0x10030, TRUE, TRUE},
};

// Several sizes depend on each other. The list takes 300 and the button area 60 of the list area's
// 360, and the button area begins at 300, where the list ends. The title, help line, separator and
// list area share 256 and 512, which leaves 256 on the right of the 1024 grid and keeps them
// centred. Each node's rows written out here close with StyleEnd.
constexpr StyleRow kPopupListStyleTable[] = {
    StyleValue(kPopupRootKey, 301, 0), StyleValue(kPopupRootKey, 302, 0), StyleValue(kPopupRootKey, 303, 1024),
    StyleValue(kPopupRootKey, 304, 786), StyleEnd(kPopupRootKey),
    VEXO_DIALOG_VEIL(kVeilKey),
    VEXO_DIALOG_BAND(kBandKey, 229, 450),
    VEXO_DIALOG_LABEL(kPopupTitleKey, 256, 10, 512, 18, palette::kText),
    VEXO_DIALOG_LABEL(kPopupHelpKey, 256, 40, 512, 14, palette::kTextValue),
    StyleValue(kSeparatorKey, 301, 256), StyleValue(kSeparatorKey, 302, 62), StyleValue(kSeparatorKey, 303, 512),
    StyleValue(kSeparatorKey, 304, 10), StyleValue(kSeparatorKey, 305, 0xFF777777), StyleEnd(kSeparatorKey),
    StyleValue(kListAreaKey, 301, 256), StyleValue(kListAreaKey, 302, 76), StyleValue(kListAreaKey, 303, 512),
    StyleValue(kListAreaKey, 304, 360), StyleEnd(kListAreaKey),
    StyleValue(kPopupListKey, 301, 0), StyleValue(kPopupListKey, 302, 0), StyleValue(kPopupListKey, 303, 512),
    StyleValue(kPopupListKey, 304, 300), StyleValue(kPopupListKey, 310, 14), StyleValue(kPopupListKey, 305, palette::kText),
    StyleValue(kPopupListKey, 314, palette::kAccentCyan), StyleGuid(kPopupListKey, 309, kDialogFont),
    StyleEnd(kPopupListKey),
    StyleValue(kButtonAreaKey, 301, 0), StyleValue(kButtonAreaKey, 302, 300), StyleValue(kButtonAreaKey, 303, 512),
    StyleValue(kButtonAreaKey, 304, 60), StyleEnd(kButtonAreaKey),
    VEXO_DIALOG_BUTTON(kPopupOkKey, 240, 15),
    VEXO_DIALOG_BUTTON(kPopupCancelKey, 380, 15),
    toolkit::kStyleTableEnd,
};

// The block size is that of StaticItemData because the popup's SetLabel writes the title and help
// ids into such a block. The root sub-kind is the one SetPopupListTexts checks before it touches
// any label.
constexpr StaticPageTable kPopupListPage = {kPopupListLayoutTable, kPopupListRules, kPopupListRootSubKind,
                                            kPopupListStyleTable, sizeof(toolkit::StaticItemData),
                                            toolkit::Code(toolkit::DisplayFormat::OptionList)};

}  // namespace

// The table is a constant of static lifetime, so the reference stays valid across rebuilds.
const StaticPageTable &PopupListPageTable() { return kPopupListPage; }

}  // namespace vexo::pages
