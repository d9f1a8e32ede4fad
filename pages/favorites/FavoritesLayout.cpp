// Geometry is on the 1024 x 768 grid, relative to the parent row. Three columns: the top-level
// menus, the chosen menu's question tree with its bar, and the favourites list with the
// bottom buttons and the help text.
#include "pages/favorites/FavoritesLayout.h"

#include <iterator>

#include "pages/builder/StyleRows.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/favorites/FavoritesEditor.h"
#include "pages/savechanges/SaveChangesPage.h"
#include "toolkit/images/ImagePackage.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// Describes the favourites editor's page as constant data for the page builder; the only functions
// are two getters. The layout table gives each row its parent, own key, style id and, for a
// button, its routine. The rules add a sub-kind by own key, and the style table gives place and
// look by style id. A row is thus tied together by two numbers, and changing either means changing
// it in the matching table as well. The style table also covers rows added at run time, which have
// no layout row. kFavoritesPage bundles the three tables for FavoritesPageTable.
constexpr UINT32 kText = Code(ValueKind::Text);
constexpr UINT32 kPage = Code(WidgetKind::PageContainer);
constexpr UINT32 kImage = Code(WidgetKind::ImageBox);
constexpr UINT32 kLabel = Code(WidgetKind::TextLabel);
constexpr UINT32 kButton = Code(WidgetKind::Button);
constexpr UINT32 kList = Code(WidgetKind::VerticalListContainer);

// The columns are routine, string id, value kind, widget kind, parent key, own key and style id. A
// parent stands above its children: the tree bar 0x900C comes before the rows 0x900E to 0x9011
// that name it. Own keys repeat for rows without children: 0x9002 is both ground and frame lines,
// 0x9004 both headings. Style ids do not repeat here, which is why a single node is looked up by
// style id and not by key. The lists 0x9007 and 0x900B and the tree area 0x9008 have no children
// in the table; theirs are added at run time.
constexpr LayoutRecord kFavoritesLayoutTable[] = {
    {nullptr, 0, 0, kPage, 0, 0x9000, kFavRootStyle},
    {nullptr, 0, 0, kImage, 0x9000, 0x9001, 0x9801},  // the veil
    {nullptr, 0, 0, kImage, 0x9000, 0x9002, 0x9802},  // the columns' ground
    {nullptr, 0, 0, kImage, 0x9000, 0x9002, 0x9803},  // the frame lines over it
    {nullptr, 189, kText, kLabel, 0x9000, 0x9004, 0x9804},  // "Setup Tree Map"
    {nullptr, 183, kText, kLabel, 0x9000, 0x9004, 0x9805},  // "My Favorite & Shortcut"
    {nullptr, 0, 0, kPage, 0x9000, 0x9006, 0x9806},
    {nullptr, 0, 0, kList, 0x9006, 0x9007, kFavMenuListStyle},  // the top-level menus
    {nullptr, 0, 0, kPage, 0x9000, 0x9008, kFavTreeAreaStyle},  // the page trees
    {nullptr, 0, 0, kPage, 0x9000, 0x900C, kTreeBarStyle},
    {TreePageUp, 0, 0, kButton, 0x900C, 0x900E, kTreePageUpStyle},
    {TreePageDown, 0, 0, kButton, 0x900C, 0x900F, kTreePageDownStyle},
    {ExpandAllTreeRows, 0, 0, kButton, 0x900C, 0x9010, kTreeToggleStyle},
    {nullptr, kTreeToggleTextId, kText, kLabel, 0x900C, 0x9011, kTreeToggleLabelStyle},  // "expand all"
    {nullptr, 0, 0, kPage, 0x9000, 0x900A, kFavListAreaStyle},
    {nullptr, 0, 0, kList, 0x900A, 0x900B, kFavListStyle},  // the favourites
    {nullptr, 0, 0, kPage, 0x9000, 0x900D, 0x980F},
    {nullptr, 0, 0, kPage, 0x9000, 0x9017, 0x9819},  // the bottom buttons
    {RecoverDefaultFavorites, 547, kText, kButton, 0x9017, 0x9019, 0x981B},  // "Recover Default"
    {DeleteAllFavorites, 548, kText, kButton, 0x9017, 0x901A, 0x981C},       // "Delete All"
    {ReturnToCurrentPage, 190, kText, kButton, 0x9017, 0x901B, 0x981D},      // "Exit (ESC)"
    {nullptr, 0, 0, kImage, 0x9000, 0x9023, 0x9820},  // the help icon
    {nullptr, 192, kText, kLabel, 0x9000, 0x9018, 0x981A},  // how to use the tree map
};
// The count is a plain number in the header, so this stops the build when a row is added or
// removed here without changing it there: a 24th row against a count of 23 does not compile.
static_assert(std::size(kFavoritesLayoutTable) == kFavoritesRowCount);

// Appears both in the root row's rule and as a member of kFavoritesPage, so the root and the page
// are declared with the same sub-kind.
constexpr UINT32 kDialogRootSubKind = 0x1001C;  // Esc shows the page the editor covers
// Goes together with a routine in the layout table: 0x900E, 0x900F, 0x9010, 0x9019, 0x901A and
// 0x901B have both. A new button needs its routine there and a rule with its own key below.
constexpr UINT32 kActionSubKind = 0x10015;      // its routine is the notify routine
constexpr UINT32 kTextSubKind = 0x10013;

// Entries go by own key, so the single 0x9004 entry serves both headings. The root, the labels and
// the buttons have entries; the plain containers, the lists and the images have none. When a key
// changes in the layout table its entry here must follow: nothing at compile time ties the two,
// and the row count check does not notice.
constexpr OwnKeyRule kFavoritesRules[] = {
    {0x9000, kDialogRootSubKind, FALSE, TRUE},
    {0x9004, kTextSubKind, TRUE, FALSE},
    {0x9011, kTextSubKind, TRUE, FALSE},
    {0x9018, kTextSubKind, TRUE, FALSE},
    {0x900E, kActionSubKind, TRUE, TRUE, TRUE},
    {0x900F, kActionSubKind, TRUE, TRUE, TRUE},
    {0x9010, kActionSubKind, TRUE, TRUE, TRUE},
    {0x9019, kActionSubKind, TRUE, TRUE, TRUE},
    {0x901A, kActionSubKind, TRUE, TRUE, TRUE},
    {0x901B, kActionSubKind, TRUE, TRUE, TRUE},
};

}  // namespace
}  // namespace vexo::pages

// A heading over a column.
#define VEXO_FAV_HEADING(Style, X)                                                                        \
  ::vexo::toolkit::StyleValue(Style, 301, X), ::vexo::toolkit::StyleValue(Style, 302, 82),                \
      ::vexo::toolkit::StyleValue(Style, 303, 380), ::vexo::toolkit::StyleValue(Style, 330, 1),           \
      ::vexo::toolkit::StyleValue(Style, 331, 1), VEXO_DIALOG_FONT(Style, 18),                               \
      ::vexo::toolkit::StyleValue(Style, 305, 0xFFFFFFFF), ::vexo::toolkit::StyleEnd(Style)
// A bar button of three images of the image package (hovered with the focus looks hovered).
#define VEXO_FAV_IMAGE_BUTTON(Style, X, Normal, Hovered, Focused)                                         \
  VEXO_PLACE(Style, X, 3, 24, 24), ::vexo::toolkit::StyleValue(Style, 372, Normal),                     \
      ::vexo::toolkit::StyleValue(Style, 375, Hovered), ::vexo::toolkit::StyleValue(Style, 373, Focused), \
      ::vexo::toolkit::StyleValue(Style, 376, Hovered),                                                   \
      ::vexo::toolkit::StyleGuid(Style, 367, ::vexo::toolkit::kImagePackageGuid),                         \
      ::vexo::toolkit::StyleGuid(Style, 370, ::vexo::toolkit::kImagePackageGuid),                         \
      ::vexo::toolkit::StyleGuid(Style, 368, ::vexo::toolkit::kImagePackageGuid),                         \
      ::vexo::toolkit::StyleGuid(Style, 371, ::vexo::toolkit::kImagePackageGuid),                         \
      ::vexo::toolkit::StyleValue(Style, 305, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 312, 1),    \
      ::vexo::toolkit::StyleValue(Style, 328, 1), ::vexo::toolkit::StyleEnd(Style)
// A question row of the tree: a submenu (expandable) or a question.
#define VEXO_FAV_QUESTION(Style, Expandable)                                                              \
  ::vexo::toolkit::StyleValue(Style, 303, 445), ::vexo::toolkit::StyleValue(Style, 330, 1),               \
      ::vexo::toolkit::StyleValue(Style, 342, 0), ::vexo::toolkit::StyleValue(Style, 343, 0),             \
      ::vexo::toolkit::StyleValue(Style, 344, 0), ::vexo::toolkit::StyleValue(Style, 345, 0),             \
      ::vexo::toolkit::StyleGuid(Style, 367, ::vexo::toolkit::kImagePackageGuid),                         \
      ::vexo::toolkit::StyleValue(Style, 599, 512), ::vexo::toolkit::StyleValue(Style, 600, 513),         \
      ::vexo::toolkit::StyleValue(Style, 601, 514), ::vexo::toolkit::StyleValue(Style, 602, 540),         \
      ::vexo::toolkit::StyleValue(Style, 603, 541), VEXO_DIALOG_FONT(Style, 14),                             \
      ::vexo::toolkit::StyleValue(Style, 305, 0xFFFFFFFF), ::vexo::toolkit::StyleValue(Style, 348, Expandable), \
      ::vexo::toolkit::StyleEnd(Style)

namespace vexo::pages {
namespace {

// Places are relative to the parent, so a screen position is a sum: the toggle at 90, 3 in the bar
// at 143, 626 stands at 233, 629, and its label at 118 begins 4 past the 24 wide image. The third
// bottom button ends at 254 + 130 = 384, the full width of its bar, so a wider step would overrun
// it. kFavMenuRowStyle, kFavPageTreeStyle, kQuestionSubmenuStyle, kQuestionRowStyle and
// kFavRowStyle have no layout row; they serve rows added at run time. The toggle starts with the
// collapsed images, which ShowTreeToggleState can replace.
constexpr StyleRow kFavoritesStyleTable[] = {
    VEXO_PLACE(kFavRootStyle, 0, 0, 1024, 768), StyleValue(kFavRootStyle, 353, 8), StyleEnd(kFavRootStyle),
    VEXO_DIALOG_VEIL(0x9801),
    VEXO_PLACE(0x9802, 0, 54, 1024, 649), StyleValue(0x9802, 372, 1288), StyleEnd(0x9802),
    VEXO_PLACE(0x9803, 0, 0, 1024, 768), StyleValue(0x9803, 372, 515),
    StyleGuid(0x9803, 367, toolkit::kImagePackageGuid), StyleEnd(0x9803),
    VEXO_FAV_HEADING(0x9804, 14),
    VEXO_FAV_HEADING(0x9805, 624),
    VEXO_PLACE(0x9806, 15, 108, 127, 550), StyleEnd(0x9806),
    VEXO_PLACE(kFavMenuListStyle, 2, 2, 123, 546), StyleValue(kFavMenuListStyle, 366, 1), StyleEnd(kFavMenuListStyle),
    StyleValue(kFavMenuRowStyle, 303, 123), StyleValue(kFavMenuRowStyle, 304, 23), StyleValue(kFavMenuRowStyle, 330, 0),
    StyleValue(kFavMenuRowStyle, 332, 0), VEXO_DIALOG_FONT(kFavMenuRowStyle, 14),
    StyleValue(kFavMenuRowStyle, 305, 0xFFFFFFFF), StyleValue(kFavMenuRowStyle, 314, 0xFF1CECFE),
    StyleValue(kFavMenuRowStyle, 316, 0xFF1CECFE), StyleValue(kFavMenuRowStyle, 1024, 0x801CECFE),
    StyleEnd(kFavMenuRowStyle),
    VEXO_PLACE(kFavTreeAreaStyle, 143, 108, 469, 516), StyleEnd(kFavTreeAreaStyle),
    VEXO_PLACE(kFavPageTreeStyle, 5, 2, 459, 512), StyleEnd(kFavPageTreeStyle),
    VEXO_FAV_QUESTION(kQuestionSubmenuStyle, 1),
    VEXO_FAV_QUESTION(kQuestionRowStyle, 0),
    VEXO_PLACE(kTreeBarStyle, 143, 626, 469, 31), StyleEnd(kTreeBarStyle),
    VEXO_FAV_IMAGE_BUTTON(kTreePageUpStyle, 9, 531, 532, 533),
    VEXO_FAV_IMAGE_BUTTON(kTreePageDownStyle, 48, 528, 529, 530),
    VEXO_FAV_IMAGE_BUTTON(kTreeToggleStyle, 90, kExpandAllImages[0], kExpandAllImages[1], kExpandAllImages[2]),
    StyleValue(kTreeToggleLabelStyle, 301, 118), StyleValue(kTreeToggleLabelStyle, 302, 3),
    StyleValue(kTreeToggleLabelStyle, 303, 220), StyleValue(kTreeToggleLabelStyle, 330, 1),
    VEXO_DIALOG_FONT(kTreeToggleLabelStyle, 12), StyleValue(kTreeToggleLabelStyle, 305, 0xFFFFFFFF),
    StyleValue(kTreeToggleLabelStyle, 328, 1), StyleValue(kTreeToggleLabelStyle, 312, 0), StyleEnd(kTreeToggleLabelStyle),
    VEXO_PLACE(kFavListAreaStyle, 624, 108, 382, 357), StyleEnd(kFavListAreaStyle),
    VEXO_PLACE(kFavListStyle, 5, 2, 372, 353), StyleEnd(kFavListStyle),
    StyleValue(kFavRowStyle, 303, 362), StyleValue(kFavRowStyle, 304, 23), StyleValue(kFavRowStyle, 330, 0),
    StyleValue(kFavRowStyle, 332, 0), VEXO_DIALOG_FONT(kFavRowStyle, 14), StyleValue(kFavRowStyle, 305, 0xFFFFFFFF),
    StyleValue(kFavRowStyle, 314, 0xFFFFFFFF), StyleValue(kFavRowStyle, 316, 0xFFFFFFFF),
    StyleValue(kFavRowStyle, 336, 0x55FFFFFF), StyleValue(kFavRowStyle, 337, 0x33FFFFFF),
    StyleGuid(kFavRowStyle, 367, toolkit::kImagePackageGuid), StyleValue(kFavRowStyle, 604, 542),
    StyleValue(kFavRowStyle, 605, 543), StyleEnd(kFavRowStyle),
    VEXO_PLACE(0x980F, 624, 466, 382, 32), StyleEnd(0x980F),
    VEXO_PLACE(0x9819, 623, 624, 384, 34), StyleEnd(0x9819),
    // The dialogs' buttons are 130 wide: the three stand 127 apart within the bar.
    VEXO_DIALOG_BUTTON(0x981B, 0, 0),
    VEXO_DIALOG_BUTTON(0x981C, 127, 0),
    VEXO_DIALOG_BUTTON(0x981D, 254, 0),
    VEXO_PLACE(0x9820, 623, 515, 26, 26), StyleValue(0x9820, 372, 6), StyleGuid(0x9820, 367, toolkit::kImagePackageGuid),
    StyleEnd(0x9820),
    StyleValue(0x981A, 301, 657), StyleValue(0x981A, 302, 516), StyleValue(0x981A, 303, 349), StyleValue(0x981A, 330, 1),
    VEXO_DIALOG_FONT(0x981A, 14), StyleValue(0x981A, 305, 0xFFB5B5B6), StyleEnd(0x981A),
    toolkit::kStyleTableEnd,
};

// Every block is a StaticItemRoutines: the buttons' routine is its notify routine.
constexpr StaticPageTable kFavoritesPage = {kFavoritesLayoutTable, kFavoritesRules, kDialogRootSubKind,
                                            kFavoritesStyleTable, sizeof(toolkit::StaticItemRoutines)};

}  // namespace

// Hands out a reference to constant data that lasts as long as the program, so the caller has
// nothing to free.
const StaticPageTable &FavoritesPageTable() { return kFavoritesPage; }
// Gives the same style rows that kFavoritesPage holds, the fixed rows' included, for code that
// adds a menu, tree or favourites row and needs its style by id.
toolkit::StyleTable FavoritesStyleTable() { return kFavoritesStyleTable; }

}  // namespace vexo::pages

#undef VEXO_FAV_HEADING
#undef VEXO_FAV_IMAGE_BUTTON
#undef VEXO_FAV_QUESTION
