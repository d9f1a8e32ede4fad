// The boot menu's page: a veil, a band with the title, a separator and the entry list, and
// Cancel. Geometry is on the 1024 x 768 grid.
#include "pages/bootmenu/BootMenuLayout.h"

#include <iterator>

#include "pages/bootmenu/BootMenuPage.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/savechanges/SaveChangesPage.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/StaticItemData.h"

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

// Each key serves as a row's own key and as its style id, so the layout rows, the rules and the
// style rows below are joined by these values. A key changed in one table only would lose its
// parent, its rule or its geometry.
constexpr UINT32 kRoot = 0xA000, kVeil = 0xA001, kBand = 0xA002, kArea = 0xA003, kTitle = 0xA004, kLine = 0xA005;
constexpr UINT32 kCancel = 0xA008;
constexpr UINT32 kRootSubKind = 0x10100, kListSubKind = 0x1001E, kTextSubKind = 0x10030;

// The entry area is a page container, which places its children where their styles say.
constexpr LayoutRecord kBootMenuLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kRoot, kRoot},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRoot, kVeil, kVeil},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kRoot, kBand, kBand},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kRoot, kArea, kArea},
    {nullptr, 502, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kArea, kTitle, kTitle},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kArea, kLine, kLine},
    {BootMenuListCallback, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), kArea, kBootMenuListKey,
     kBootMenuListKey},
    {ReturnToCurrentPage, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kRoot, kCancel, kCancel},
};
// Catches a row added or dropped by accident at build time.
static_assert(std::size(kBootMenuLayoutTable) == 8);

// The builder copies a row's string id only when its rule takes text, so the title's 502 and
// Cancel's 57 depend on their rules here. The veil, band, area and line have no rule: they get
// sub-kind 0 and, having no routine either, no callback.
constexpr OwnKeyRule kBootMenuRules[] = {
    {kRoot, kRootSubKind, FALSE, TRUE},
    {kTitle, kTextSubKind, TRUE, FALSE},
    {kBootMenuListKey, kListSubKind, FALSE, TRUE},
    {kCancel, kTextSubKind, TRUE, TRUE},
};

// Codes 301 to 304 are x, y, width and height. The area is centred, (1024 - 512) / 2 = 256, and
// its children are placed inside it: title from 0 to 18, line from 30 to 40, list from 40 to 340,
// which is exactly the area's height. Moving or growing one of them means adjusting those below it
// and the area.
constexpr StyleRow kBootMenuStyleTable[] = {
    StyleValue(kRoot, 301, 0), StyleValue(kRoot, 302, 0), StyleValue(kRoot, 303, 1024), StyleValue(kRoot, 304, 786),
    StyleEnd(kRoot),
    VEXO_DIALOG_VEIL(kVeil),
    VEXO_DIALOG_BAND(kBand, 229, 410),
    StyleValue(kArea, 301, 256), StyleValue(kArea, 302, 239), StyleValue(kArea, 303, 512), StyleValue(kArea, 304, 340),
    StyleEnd(kArea),
    VEXO_DIALOG_LABEL(kTitle, 0, 0, 512, 18, palette::kText),
    StyleValue(kLine, 301, 0), StyleValue(kLine, 302, 30), StyleValue(kLine, 303, 512), StyleValue(kLine, 304, 10),
    StyleValue(kLine, 305, 0xFF777777), StyleEnd(kLine),
    StyleValue(kBootMenuListKey, 301, 0), StyleValue(kBootMenuListKey, 302, 40), StyleValue(kBootMenuListKey, 303, 512),
    StyleValue(kBootMenuListKey, 304, 300), StyleValue(kBootMenuListKey, 310, 14),
    StyleValue(kBootMenuListKey, 305, palette::kText), StyleValue(kBootMenuListKey, 314, palette::kAccentCyan),
    StyleGuid(kBootMenuListKey, 309, kDialogFont), StyleEnd(kBootMenuListKey),
    VEXO_DIALOG_BUTTON(kCancel, 638, 594),
    toolkit::kStyleTableEnd,
};

// The data size holds for the whole page, so every node gets a block large enough for a list
// though only one is a list. No rule names a display format, so the option-list format also
// applies to every node.
constexpr StaticPageTable kBootMenuPage = {kBootMenuLayoutTable, kBootMenuRules, kRootSubKind, kBootMenuStyleTable,
                                           sizeof(toolkit::StaticListData),
                                           Code(toolkit::DisplayFormat::OptionList)};

}  // namespace

const StaticPageTable &BootMenuPageTable() { return kBootMenuPage; }

}  // namespace vexo::pages
