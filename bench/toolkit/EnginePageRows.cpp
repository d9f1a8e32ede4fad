/*
 * Turns a page of the engine's tables into setup items on the screen, and takes it down again.
 * RowsOf picks the controls, and both the page search and the builder use it, so they agree on
 * what counts as a row. The builder writes a style table, makes one layout node per row, applies
 * the table to the tree and then creates widgets from the resulting properties. EnginePageRows
 * records all the pieces, and FreeEnginePageRows releases them in an order that depends on those
 * links.
 */
#include "EnginePageRows.h"

#include <algorithm>
#include <string>

#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/items/ItemMessages.h"

namespace vexo::bench {
namespace {

using namespace vexo::toolkit;

// The look of the board's setup: a navy panel, rows a shade lighter with a blue border that
// turns cyan with the focus.
constexpr UINT32 kPanelStyle = 10, kFirstRowStyle = 100;
constexpr UINT32 kPanelFill = 0xFF13224A, kRowFill = 0xFF1E3A6E, kRowBorder = 0xFF3A5A8A, kFocusBorder = 0xFF1CECFE;
constexpr INT32 kPanelX = 40, kPanelY = 72, kPanelWidth = 944, kPanelHeight = 660;
// These fit the row limit to the panel: the eighteenth row starts at 12 + 17 * 35 = 607 and ends
// at 637, inside the height of 660, while a nineteenth would end at 672.
constexpr INT32 kRowX = 16, kRowTop = 12, kRowWidth = 912, kRowHeight = 30, kRowPitch = 35;
constexpr INT32 kPromptX = 14, kPromptWidth = 520, kValueX = 560, kValueWidth = 330, kFontSize = 16;

bool IsRow(const SetupControl *c) {
  return c != nullptr && c->ControlType != (UINT16)ControlType::Submenu && c->ControlType != (UINT16)ControlType::None;
}

// The limit applies after filtering, so submenus do not use up any of the places. A page that is
// not found gives an empty list.
std::vector<const SetupControl *> RowsOf(UINTN PageIndex) {
  std::vector<const SetupControl *> rows;
  const SetupPage *page = PageAt(gForms.Tables, PageIndex);
  for (UINT32 j = 0; page != nullptr && j < page->ControlCount && rows.size() < kMaxPageRows; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    if (IsRow(c)) rows.push_back(c);
  }
  return rows;
}

std::u16string Prompt(const SetupControl *c) {
  std::u16string prompt;
  if (gForms.Services == nullptr || !gForms.Services->GetString(c->HiiHandle, c->PromptStringId, &prompt)) return u"";
  return prompt;
}

// The control's working value as a number in brackets; none for a control without a variable.
std::u16string Value(const SetupControl *c) {
  const UINT8 *op = QuestionOpcodeOf(c);
  // The value is read into a UINT64, hence the limit of 8 bytes. A stored 1 becomes "[1]"; a
  // failed read leaves the text empty but the row is still built.
  if (op == nullptr || c->VariableIndex == kNoVariableIndex || c->ValueWidth == 0 || c->ValueWidth > 8) return u"";
  UINT64 value = 0;
  if (EFI_ERROR(ReadCachedValue(c->VariableIndex, GetQuestionOffset(op, c->HiiHandle), c->ValueWidth, &value, FALSE))) {
    return u"";
  }
  std::u16string text = u"[";
  for (char ch : std::to_string(value)) text += (char16_t)ch;
  return text + u"]";
}

void AddRowStyle(std::vector<StyleRow> &style, UINT32 id, INT32 y) {
  for (const StyleRow &row : {StyleValue(id, 301, kRowX), StyleValue(id, 302, (UINT32)y), StyleValue(id, 303, kRowWidth),
                              StyleValue(id, 304, kRowHeight), StyleValue(id, 306, kRowFill),
                              StyleValue(id, 1000, kRowBorder), StyleValue(id, 1001, kFocusBorder), StyleEnd(id)}) {
    style.push_back(row);
  }
}

// The block is zeroed, so links and the widget pointer start out null. Each node is also recorded
// in Page->Nodes, which is the list its memory is later freed from.
LayoutNode *NewNode(EnginePageRows *Page, UINT32 StyleId, LayoutNode *Parent) {
  auto *node = static_cast<LayoutNode *>(AllocateZeroPool(sizeof(LayoutNode)));
  if (node == nullptr) return nullptr;
  node->Descriptor = NoDescriptor();
  node->StyleId = StyleId;
  node->WidgetKind = 1001;
  if (Parent != nullptr) AppendChildNode(Parent, node);
  Page->Nodes.push_back(node);
  return node;
}

// The row must already have its properties applied, because its height is taken over unscaled.
// Positions, widths and font size are scaled here and cut to whole numbers: x = 14 at a factor of
// 1.25 becomes 17.
toolkit::RefPtr<CTextWidget> Text(CView *row, INT32 x, INT32 width, const std::u16string &text, UINT32 colour) {
  toolkit::RefPtr<CTextWidget> label = CTextWidget::Make(row);
  CView *view = label->GetView();
  view->SetX((INT32)(x * gToolkit.ScaleX));
  view->SetY(0);
  view->SetWidth((INT32)(width * gToolkit.ScaleX));
  view->SetHeight(row->GetHeight());
  view->SetForegroundColor(colour);
  label->FontSize = (INT32)(kFontSize * gToolkit.ScaleY);
  label->MultiLine = FALSE;
  label->WordWrap = FALSE;
  label->SetText(text.c_str());
  return label;
}

}  // namespace

// Page 0 is skipped. Row counts stop at kMaxPageRows, so larger pages tie and the stable sort
// keeps them in page order: counts of 5, 18 and 18 for pages 1, 2 and 3 return 2, 3, 1. A minimum
// above 18 returns nothing.
std::vector<UINTN> EnginePagesWithControls(UINTN MinControls) {
  std::vector<std::pair<UINTN, UINTN>> pages;  // (rows, page)
  for (UINTN i = 1; i < PageCount(gForms.Tables); ++i) {
    const UINTN rows = RowsOf(i).size();
    if (rows >= MinControls) pages.push_back({rows, i});
  }
  std::stable_sort(pages.begin(), pages.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  std::vector<UINTN> out;
  for (const auto &p : pages) out.push_back(p.second);
  return out;
}

// Page should come in empty, since nodes, rows and texts are appended to it. When memory runs out,
// the nodes made so far stay recorded there.
EFI_STATUS BuildEnginePageRows(CView *Parent, UINTN PageIndex, EnginePageRows *Page) {
  const std::vector<const SetupControl *> controls = RowsOf(PageIndex);
  if (controls.empty()) return EFI_NOT_FOUND;

  Page->Style = {StyleValue(kPanelStyle, 301, kPanelX), StyleValue(kPanelStyle, 302, kPanelY),
                 StyleValue(kPanelStyle, 303, kPanelWidth), StyleValue(kPanelStyle, 304, kPanelHeight),
                 StyleValue(kPanelStyle, 306, kPanelFill), StyleEnd(kPanelStyle)};
  for (UINTN i = 0; i < controls.size(); ++i) {
    // Row 2, for example, gets style id 102 and y = 12 + 2 * 35 = 82.
    AddRowStyle(Page->Style, kFirstRowStyle + (UINT32)i, kRowTop + (INT32)i * kRowPitch);
  }
  Page->Style.push_back(kStyleTableEnd);

  Page->Root = NewNode(Page, kPanelStyle, nullptr);
  if (Page->Root == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < controls.size(); ++i) {
    if (NewNode(Page, kFirstRowStyle + (UINT32)i, Page->Root) == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  // Needs the complete tree and the finished table: the table is passed as a pointer into
  // Page->Style, which a later push_back could move.
  ApplyStyleTable(Page->Root, StyleTable(Page->Style.data(), Page->Style.size()));

  toolkit::RefPtr<CSetupItem> panel = CSetupItem::Make(Parent);
  Page->Panel = panel.Get();
  panel->ApplyProperties(Page->Root->Properties);
  // Leak hands the panel's reference to the node, so Page->Panel is a plain pointer that owns
  // nothing. The rows below work the same way.
  Page->Root->Widget = panel.Leak();
  UINTN i = 0;
  // Pairs nodes with controls by position, which relies on the children having been appended in
  // the order of controls.
  for (LayoutNode *node = Page->Root->FirstChild; node != nullptr; node = node->NextSibling, ++i) {
    toolkit::RefPtr<CSetupItem> item = CSetupItem::Make(Page->Panel->GetView());
    item->ApplyProperties(node->Properties);
    item->SetFocusable(TRUE);
    item->SetState(kItemNormal);
    // Called once the size, the focusable flag and the state are all set.
    item->RefreshFocusEntry();
    Page->Texts.push_back(Text(item->GetView(), kPromptX, kPromptWidth, Prompt(controls[i]), 0xFFFFFFFF));
    Page->Texts.push_back(Text(item->GetView(), kValueX, kValueWidth, Value(controls[i]), 0xFF9FE8FF));
    Page->Rows.push_back(item.Get());
    node->Widget = item.Leak();
  }
  return EFI_SUCCESS;
}

// The focus chain is cleared and the panel's view detached while the widgets still exist. The
// texts and the layout tree follow.
VOID FreeEnginePageRows(EnginePageRows *Page) {
  if (CFocusManager *focus = GetFocusManager()) focus->ClearFocusChain();
  if (Page->Panel != nullptr) {
    CView *view = Page->Panel->GetView();
    if (CView *parent = view->GetParent()) parent->RemoveChild(view);
  }
  Page->Texts.clear();
  FreeLayoutTree(Page->Root);
  // Node memory goes last, as FreeLayoutTree still needs the nodes. This clears only the loop's
  // copy of each pointer; the reset below drops the old ones.
  for (LayoutNode *node : Page->Nodes) FreeAndClear(&node);
  *Page = EnginePageRows{};
}

}  // namespace vexo::bench
