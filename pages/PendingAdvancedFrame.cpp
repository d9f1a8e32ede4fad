// TODO(pages): the advanced-mode frame replaces this stand-in: one page per form of the main
// form set, in tab order with the first tab's form first, its question rows from the engine's
// row builders. Esc on a sub-page shows its parent page; Esc on a top page leaves setup without
// saving.
#include <new>

#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/MainFormSet.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/SetupDataFormat.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/style/Palette.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using namespace toolkit;

constexpr UINT16 kFirstTabFormId = 10004;
constexpr UINT32 kFramePageItem = 65556;
// Pages whose parent id is at most this are top pages (tabs).
constexpr UINT16 kTopParentPageId = 1;

constexpr UINT32 kFrameStyle = 0x5001, kPageStyle = 0x5002, kListStyle = 0x5003;
constexpr INT32 kPageTop = 24;
// The frame, its pages and their lists all fill with the screen ground in every look.
#define VEXO_GROUND_LOOKS(style)                                                                    \
  StyleValue(style, 1005, palette::kGround), StyleValue(style, 1006, palette::kGround),           \
      StyleValue(style, 1007, palette::kGround), StyleValue(style, 1008, palette::kGround),       \
      StyleValue(style, 306, palette::kGround)
constexpr StyleRow kFrameStyles[] = {
    StyleValue(kFrameStyle, 303, 1024),          StyleValue(kFrameStyle, 304, 768),
    VEXO_GROUND_LOOKS(kFrameStyle),              StyleEnd(kFrameStyle),
    StyleValue(kPageStyle, 302, kPageTop),       StyleValue(kPageStyle, 303, 1024),
    StyleValue(kPageStyle, 304, 768 - kPageTop), VEXO_GROUND_LOOKS(kPageStyle),
    StyleEnd(kPageStyle),                        StyleValue(kListStyle, 301, 48),
    StyleValue(kListStyle, 303, 1024 - 96),      StyleValue(kListStyle, 304, 768 - kPageTop),
    VEXO_GROUND_LOOKS(kListStyle),               StyleEnd(kListStyle),
    kStyleTableEnd};
#undef VEXO_GROUND_LOOKS

BOOLEAN IsMainFormSetPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0) return FALSE;
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  return set != nullptr && set->FormSetGuid == MAIN_FORM_SET_GUID;
}

// One row per control of the page, a dynamic list's template expanded.
VOID BuildRows(LayoutNode *List, const SetupPage *Page) {
  for (UINT32 j = 0; j < Page->ControlCount; ++j) {
    SetupControl *control = ControlAt(gForms.Tables, Page, j);
    if (control == nullptr) continue;
    if (IsDynamicTemplate(control)) {
      BuildControlNodes(List, control, GetConditionVariableIndex(control), kBuildRows);
    } else {
      BuildControlRow(List, control);
    }
  }
}

FormPageNodes *MakeFormPage(SetupPage *Page, UINT16 Index) {
  auto *form = new (std::nothrow) FormPageNodes();
  if (form == nullptr) return nullptr;
  form->PageIndex = Index;
  form->FormId = Page->FormId;
  form->PageId = Page->PageId;
  form->ParentPageId = Page->ParentPageId;
  form->PageDescriptor = {kDescriptorEngineControl, kSubKindFormPage};
  form->PageDescriptor.Data = Page;
  form->PageDescriptor.PageIndex = Index;
  form->PageDescriptor.FormId = Page->FormId;
  form->ListDescriptor = {kDescriptorEngineControl, kSubKindRowList};
  form->ListDescriptor.Data = Page;
  form->Page.Descriptor = &form->PageDescriptor;
  form->Page.WidgetKind = Code(WidgetKind::PageContainer);
  form->Page.WantsCallback = 1;
  form->Page.StyleId = kPageStyle;
  form->List.Descriptor = &form->ListDescriptor;
  form->List.WidgetKind = Code(WidgetKind::VerticalListContainer);
  form->List.StyleId = kListStyle;
  AppendChildNode(&form->Page, &form->List);
  BuildRows(&form->List, Page);
  return form;
}

FormPageNodes *FindFormPage(UINT16 PageIndex) {
  for (auto &form : gPages.FormPages) {
    if (form->PageIndex == PageIndex) return form.get();
  }
  return nullptr;
}

FormPageNodes *FindFormPageById(UINT16 PageId) {
  for (auto &form : gPages.FormPages) {
    if (form->PageId == PageId) return form.get();
  }
  return nullptr;
}

FormPageNodes *CurrentFormPage() {
  for (auto &form : gPages.FormPages) {
    if (form->FormId == gPages.CurrentFormId) return form.get();
  }
  return nullptr;
}

CView *NodeView(const LayoutNode *Node) { return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr; }

// The shown form is the engine page whose rows the page tick reloads and a value change
// refreshes.
VOID NoteEnginePage(const FormPageNodes *Form) {
  toolkit::PageState &pages = gToolkit.Pages;
  pages.EnginePageNode = const_cast<LayoutNode *>(&Form->Page);
  pages.EnginePageId = Form->PageId;
  pages.EnginePageIndex = Form->PageIndex;
}

// Makes the page the one shown: the others hidden, the page in front, the focus on its first row.
VOID ShowFormPageNode(FormPageNodes *Form) {
  HideAllFormPages();
  gPages.PreviousFormId = gPages.CurrentFormId;
  gPages.CurrentFormId = Form->FormId;
  gToolkit.Pages.CurrentPage = &Form->Page;
  NoteEnginePage(Form);
  CView *view = NodeView(&Form->Page);
  if (view == nullptr) return;
  view->SetVisible(TRUE);
  view->BringToFront();
  RefreshNodeTree(&Form->Page);
  CView *first = view->GetFirstChild() != nullptr ? CView::FindFocusableForward(view->GetFirstChild()) : nullptr;
  if (first != nullptr) FocusViewInListeners(GetGuiManager(), first);
}

// Esc: back to the parent page, or out of setup without saving from a top page.
VOID LeaveFormPage() {
  FormPageNodes *form = CurrentFormPage();
  FormPageNodes *parent = form != nullptr && form->ParentPageId > kTopParentPageId
                              ? FindFormPageById(form->ParentPageId)
                              : nullptr;
  if (parent != nullptr) {
    ShowFormPageNode(parent);
    return;
  }
  if (CGuiManager *manager = GetGuiManager()) manager->QuitFlag = TRUE;
}

// Whether the descriptor is a form page's or the frame root's: their page containers hand the
// keys no item takes to their owner with a result byte.
BOOLEAN IsFramePageDescriptor(const NodeDescriptor *Descriptor) {
  if (Descriptor == &gPages.FrameDescriptor) return TRUE;
  for (const auto &form : gPages.FormPages) {
    if (Descriptor == &form->PageDescriptor) return TRUE;
  }
  return FALSE;
}

// The frame's rows report to the engine; the frame itself takes Esc, once: the key is marked
// handled so that the frame root's page container does not pass it on a second time.
VOID FrameItemEvent(NodeDescriptor *Descriptor, UINT32 *EventRecord, VOID *Detail) {
  if (EventRecord != nullptr && EventRecord[0] == kEventCancel && IsFramePageDescriptor(Descriptor)) {
    if (Detail != nullptr) *static_cast<UINT8 *>(Detail) = 1;
    LeaveFormPage();
    return;
  }
  EngineItemEvent(Descriptor, EventRecord, Detail);
}

VOID RouteFrameEvents(LayoutNode *Node) {
  for (; Node != nullptr; Node = Node->NextSibling) {
    if (Node->Widget != nullptr && Node->WidgetKind != Code(WidgetKind::BareView)) {
      auto *item = static_cast<CSetupItem *>(Node->Widget);
      if (item->GetCallback() == EngineItemEvent || item->GetCallback() == nullptr) item->SetCallback(FrameItemEvent);
    }
    RouteFrameEvents(Node->FirstChild);
  }
}

}  // namespace

VOID BuildAdvancedFrame() {
  if (gPages.FrameBuilt) return;
  // The frame's page item: the page tick reaches the frame through it.
  gPages.FrameDescriptor = {kDescriptorStaticItem, kFramePageItem};
  gPages.FrameRoot = {};
  gPages.FrameRoot.Descriptor = &gPages.FrameDescriptor;
  gPages.FrameRoot.WidgetKind = Code(WidgetKind::PageContainer);
  gPages.FrameRoot.StyleId = kFrameStyle;
  const UINT32 count = PageCount(gForms.Tables);
  // The first tab's form first, then every other form of the main form set in table order.
  for (int pass = 0; pass < 2; ++pass) {
    for (UINT32 i = 0; i < count && i <= 0xFFFF; ++i) {
      SetupPage *page = PageAt(gForms.Tables, i);
      if (!IsMainFormSetPage(page) || (page->FormId == kFirstTabFormId) != (pass == 0)) continue;
      FormPageNodes *form = MakeFormPage(page, (UINT16)i);
      if (form == nullptr) continue;
      gPages.FormPages.emplace_back(form);
      AppendChildNode(&gPages.FrameRoot, &form->Page);
    }
  }
  ApplyStyleTable(&gPages.FrameRoot, kFrameStyles);
  ApplyStyleTable(&gPages.FrameRoot, EngineStyleTable());
  gPages.FrameBuilt = TRUE;
  gToolkit.Pages.FrameRoot = &gPages.FrameRoot;
  if (!gPages.FormPages.empty()) gPages.CurrentFormId = gPages.FormPages.front()->FormId;
  // The widgets exist once the frame is shown; make them now so that the frame takes Esc.
  CreateNodeWidgets(&gPages.FrameRoot);
  BindNodeTree(&gPages.FrameRoot, kBindWidgets);
  RouteFrameEvents(&gPages.FrameRoot);
}

LayoutNode *AdvancedFrameRoot() { return gPages.FrameBuilt ? &gPages.FrameRoot : nullptr; }

}  // namespace vexo::pages

namespace vexo::toolkit {

BOOLEAN IsAdvancedFrameCurrent() {
  return pages::gPages.FrameBuilt && gToolkit.Pages.ShownRoot == &pages::gPages.FrameRoot;
}

}  // namespace vexo::toolkit

namespace vexo::pages {

LayoutNode *FindPageNodeByFormId(UINT16 FormId) {
  for (auto &form : gPages.FormPages) {
    if (form->FormId == FormId) return &form->Page;
  }
  return nullptr;
}

LayoutNode *ShowFormPage(UINT16 PageIndex) {
  FormPageNodes *form = FindFormPage(PageIndex);
  if (form == nullptr) return nullptr;
  if (gToolkit.Pages.ShownRoot != &gPages.FrameRoot) ShowPage(&gPages.FrameRoot, nullptr);
  ShowFormPageNode(form);
  return &form->Page;
}

VOID HideAllFormPages() {
  for (auto &form : gPages.FormPages) {
    if (CView *view = NodeView(&form->Page)) view->SetVisible(FALSE);
  }
}

// The stand-in has no tab bar: the tab's page is the one shown.
VOID SelectTabByFormId(UINT16 FormId) {
  gPages.CurrentFormId = FormId;
  if (const FormPageNodes *form = CurrentFormPage()) NoteEnginePage(form);
}

UINT16 CurrentFormId() { return gPages.CurrentFormId; }
VOID SetPreviousFormId(UINT16 FormId) { gPages.PreviousFormId = FormId; }

VOID FreeAdvancedFrame() {
  if (!gPages.FrameBuilt) return;
  DetachNodeWidgets(&gPages.FrameRoot);
  for (auto &form : gPages.FormPages) {
    for (LayoutNode *row = form->List.FirstChild; row != nullptr;) {
      LayoutNode *next = row->NextSibling;
      FreeControlNodeTree(row);
      row = next;
    }
    FreePropertyList(form->Page.Properties);
    FreePropertyList(form->List.Properties);
  }
  FreePropertyList(gPages.FrameRoot.Properties);
  gPages.FormPages.clear();
  gPages.FrameRoot = {};
  gPages.FrameBuilt = FALSE;
  if (gToolkit.Pages.FrameRoot != nullptr) gToolkit.Pages.FrameRoot = nullptr;
}

VOID ForgetFrameWidgets() {
  if (gPages.FrameBuilt) DetachNodeWidgets(&gPages.FrameRoot);
}

}  // namespace vexo::pages
