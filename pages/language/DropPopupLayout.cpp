/*
 * Holds the constant tables that describe two drop-down popups, one for the language and one for
 * the lighting mode. Each popup is a page root with a single list box, whose callback both fills
 * the list and takes the choice. A layout, the shared key rules and a style table are bundled into
 * one page table per popup, and the two functions at the end hand these out.
 */
#include "pages/language/DropPopupLayout.h"

#include <iterator>

#include "pages/dialogs/DialogStyleRows.h"
#include "pages/language/DropPopups.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kRootSubKind = 0x10100, kListSubKind = 0x1002A;

// The root's own key is 0, so the list's parent key of 0 names it. The list's routine is the
// popup's own; the builder hangs it on the list block.
constexpr LayoutRecord kLanguageLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, 0, kDropRootStyle},
    {LanguageListCallback, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), 0, 1, kDropListStyle},
};
static_assert(std::size(kLanguageLayoutTable) == 2);

// Same shape as the language layout; only the list's callback differs.
constexpr LayoutRecord kLedLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), 0, 0, kDropRootStyle},
    {LedListCallback, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), 0, 1, kDropListStyle},
};
static_assert(std::size(kLedLayoutTable) == 2);

// Both popups share these rules because both layouts give the root key 0 and the list key 1. A key
// changed in a layout has to be changed here too.
constexpr OwnKeyRule kDropRules[] = {
    {0, kRootSubKind, FALSE, FALSE},
    {1, kListSubKind, FALSE, TRUE},
};

// The list's looks: white rows on the popup's ground, the focused and hovered rows in the
// accent, and a click outside the list cancels it.
#define VEXO_DROP_LIST(Width)                                                                                 \
  StyleValue(kDropListStyle, 301, 0), StyleValue(kDropListStyle, 302, 0), StyleValue(kDropListStyle, 303, Width), \
      StyleValue(kDropListStyle, 304, 300), StyleValue(kDropListStyle, 305, 0xFFFFFFFF),                        \
      StyleValue(kDropListStyle, 306, 0), StyleValue(kDropListStyle, 314, 0xFF1CECFE),                          \
      StyleValue(kDropListStyle, 316, 0xFF1CECFE), StyleValue(kDropListStyle, 1016, 0xFFFFFFFF),                \
      StyleValue(kDropListStyle, 1018, 0xFFFFFFFF), StyleValue(kDropListStyle, 1020, 0xFFFFFFFF),               \
      StyleValue(kDropListStyle, 1017, 0), StyleValue(kDropListStyle, 1019, 0x991CECFE),                        \
      StyleValue(kDropListStyle, 1021, 0x661CECFE), StyleValue(kDropListStyle, 408, 1),                         \
      StyleValue(kDropListStyle, 310, 14), StyleGuid(kDropListStyle, 309, toolkit::kGuiFontGuids[0]),           \
      StyleValue(kDropListStyle, 312, 0), StyleValue(kDropListStyle, 322, 0), StyleValue(kDropListStyle, 333, 0), \
      StyleValue(kDropListStyle, 347, 0), StyleValue(kDropListStyle, 341, 300), toolkit::StyleEnd(kDropListStyle)
// Root and list set the same Width property in separate macros, so a table must pass the same
// number to both or the list no longer matches its page.
#define VEXO_DROP_ROOT(Width)                                                                                 \
  StyleValue(kDropRootStyle, 301, 0), StyleValue(kDropRootStyle, 302, 0), StyleValue(kDropRootStyle, 303, Width), \
      StyleValue(kDropRootStyle, 304, 300), toolkit::StyleEnd(kDropRootStyle)

// Expands to the root's rows and their end mark, then the list's rows and theirs, then the end of
// the whole table. The width is 250 for both styles.
constexpr StyleRow kLanguageStyleTable[] = {VEXO_DROP_ROOT(250), VEXO_DROP_LIST(250), toolkit::kStyleTableEnd};
// The same looks at a width of 160; the value 300 of property 304 stays as it is in the language
// popup.
constexpr StyleRow kLedStyleTable[] = {VEXO_DROP_ROOT(160), VEXO_DROP_LIST(160), toolkit::kStyleTableEnd};

#undef VEXO_DROP_LIST
#undef VEXO_DROP_ROOT

constexpr UINT32 kOptionList = Code(toolkit::DisplayFormat::OptionList);
// The size handed over is that of StaticListData, the type the list callback writes through when
// it stores the texts and the selected row.
constexpr StaticPageTable kLanguagePage = {kLanguageLayoutTable, kDropRules, kRootSubKind, kLanguageStyleTable,
                                           sizeof(toolkit::StaticListData), kOptionList};
constexpr StaticPageTable kLedPage = {kLedLayoutTable, kDropRules, kRootSubKind, kLedStyleTable,
                                      sizeof(toolkit::StaticListData), kOptionList};

}  // namespace

// The reference is to a constant that lives as long as the program, so a caller may keep it and
// has nothing to free.
const StaticPageTable &LanguagePageTable() { return kLanguagePage; }
const StaticPageTable &LedPageTable() { return kLedPage; }

}  // namespace vexo::pages
