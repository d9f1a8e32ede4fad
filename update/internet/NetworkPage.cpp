// The network page: built from its table with the fields bound to the flow state, one panel
// shown at a time, its run-time texts, the fields' commits and the wipe of the entries.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "toolkit/items/SetupItem.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/view/View.h"
#include "toolkit/view/Widget.h"
#include "update/UpdateState.h"
#include "update/browser/BrowserPageRows.h"
#include "update/browser/PageListRoutines.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/utility/FlashUtilityPages.h"
#include "widgets/EditBox.h"

namespace vexo::update {
namespace {

using toolkit::LayoutNode;

// ShowOnlyNetworkPanel hides panels from this list, so a new panel has to be added here or it
// could stay visible beside another.
constexpr UINT32 kPanels[] = {kTypePanelKey, kPppoePanelKey, kFixedPanelKey, kResultPanelKey, kStatusPanelKey};

InternetUpdateState &Flow() { return gUpdate.Internet; }
EFI_HII_HANDLE OwnPackage() { return (EFI_HII_HANDLE)gStartup.OwnHiiHandle; }

toolkit::CView *ViewOf(LayoutNode *Node) {
  return Node != nullptr && Node->Widget != nullptr ? Node->Widget->GetView() : nullptr;
}

// Points a field's record at the variable it edits. The address itself is stored, so the target
// must stay in place as long as the page can read or write it. A key with no node or no record is
// skipped silently.
VOID Bind(UINT32 Key, VOID *Target, UINT32 Size) {
  LayoutNode *node = NetworkNode(Key);
  toolkit::StaticItemRoutines *data = node != nullptr ? toolkit::StaticRoutinesOf(node->Descriptor) : nullptr;
  if (data == nullptr) return;
  data->Target = (UINT64)(UINTN)Target;
  data->TargetSize = Size;
}

widgets::CEditBox *EditBoxOf(UINT32 Key) {
  LayoutNode *node = NetworkNode(Key);
  toolkit::CSetupItem *item = node != nullptr && node->Widget != nullptr ? node->Widget->AsSetupItem() : nullptr;
  // The class identity is compared before the downcast, because a node under this key may hold
  // another kind of setup item, for which the static_cast would be invalid.
  return item != nullptr && item->Identity() == &widgets::CEditBox::kClass ? static_cast<widgets::CEditBox *>(item)
                                                                           : nullptr;
}

VOID WipeText(CHAR16 *Text, UINTN Bytes) {
  if (Text == nullptr) return;
  // The volatile pointer keeps the compiler from dropping these stores as dead when the block is
  // freed soon after. 512 bytes give 256 characters to clear.
  volatile CHAR16 *p = Text;
  for (UINTN i = 0; i < Bytes / sizeof(CHAR16); ++i) p[i] = 0;
}

// The field's typed text through its binding, as Enter in the field stores it.
VOID CommitText(UINT32 Key) {
  widgets::CEditBox *box = EditBoxOf(Key);
  LayoutNode *node = NetworkNode(Key);
  // An untouched field is left alone, so the value already in its target survives the commit.
  if (box == nullptr || node == nullptr || !box->IsModified()) return;
  toolkit::WriteStaticValue(node->Descriptor, const_cast<CHAR16 *>(box->GetEditText()));
}

VOID CommitNumber(UINT32 Key) {
  widgets::CEditBox *box = EditBoxOf(Key);
  LayoutNode *node = NetworkNode(Key);
  if (box == nullptr || node == nullptr || !box->IsModified()) return;
  UINT64 number = 0;
  // Reading stops at the first character that is not a digit, and an empty text gives 0. The limit
  // is tested before each digit is added, so the number can reach at most 65535 * 10 + 9 = 655359
  // and a long entry cannot overflow it.
  for (const CHAR16 *c = box->GetEditText(); *c >= u'0' && *c <= u'9' && number <= 0xFFFF; ++c) {
    number = number * 10 + (UINT64)(*c - u'0');
  }
  toolkit::WriteStaticValue(node->Descriptor, &number);
}

}  // namespace

LayoutNode *NetworkPageRoot() { return Flow().Page.Root(); }

// Nodes are found by style id, not by key: the account field 0xAB044 is looked up as 0xAB844.
LayoutNode *NetworkNode(UINT32 Key) { return toolkit::FindNodeById(NetworkPageRoot(), StyleOf(Key)); }

EFI_STATUS BuildNetworkPage() {
  InternetUpdateState &flow = Flow();
  const EFI_STATUS status = pages::RebuildStaticPage(NetworkPageTable(), &flow.Page, nullptr);
  if (EFI_ERROR(status)) return status;
  // Account and Password must already point at their blocks here, since Bind stores the pointers'
  // present values.
  Bind(kAccountFieldKey, flow.Account, kEntryBufferBytes);
  Bind(kPasswordFieldKey, flow.Password, kEntryBufferBytes);
  for (UINTN i = 0; i < kAddressOctets; ++i) Bind(OctetFieldKey(i), &flow.Octets[i], sizeof(flow.Octets[i]));
  return EFI_SUCCESS;
}

VOID HideNetworkPanel(UINT32 PanelKey) {
  toolkit::CView *view = ViewOf(NetworkNode(PanelKey));
  if (view == nullptr || !view->IsVisible()) return;
  // Its place is drawn again (while it still counts as shown), so nothing of it stays on screen.
  view->InvalidateRect();
  view->SetVisible(FALSE);
}

VOID ShowNetworkPanel(UINT32 PanelKey, UINT32 FocusKey) {
  InternetUpdateState &flow = Flow();
  LayoutNode *root = NetworkPageRoot();
  if (root == nullptr) return;
  // The new panel is made visible before the page is shown with its focus, and the old one is
  // hidden last. CurrentPanel holds a style id, so the offset is taken off again to get the key
  // HideNetworkPanel expects.
  if (toolkit::CView *view = ViewOf(NetworkNode(PanelKey))) view->SetVisible(TRUE);
  LayoutNode *focus = NetworkNode(FocusKey);
  toolkit::ShowPage(root, focus != nullptr ? focus->Descriptor : nullptr);
  if (flow.CurrentPanel != 0 && flow.CurrentPanel != StyleOf(PanelKey)) HideNetworkPanel(flow.CurrentPanel - kStyleOffset);
  flow.CurrentPanel = StyleOf(PanelKey);
}

VOID ShowOnlyNetworkPanel(UINT32 PanelKey, UINT32 FocusKey) {
  ShowFlashPage(0);
  LayoutNode *root = NetworkPageRoot();
  if (root == nullptr) return;
  LayoutNode *dhcp = NetworkNode(kDhcpButtonKey);
  toolkit::ShowPage(root, dhcp != nullptr ? dhcp->Descriptor : nullptr);
  // Every other panel is hidden here whatever CurrentPanel says, because on a freshly shown page
  // it may not tell which panels are visible. ShowNetworkPanel may then hide the old one again,
  // which returns early.
  for (UINT32 panel : kPanels) {
    if (panel != PanelKey) HideNetworkPanel(panel);
  }
  ShowNetworkPanel(PanelKey, FocusKey);
}

VOID SetNetworkPageText(EFI_STRING_ID Id, const CHAR16 *Text, LayoutNode *Page, UINT32 Key) {
  // The text goes through "%s" so that a percent sign in it, as in a file name, is not read as a
  // format.
  SetHiiStringPrintf(OwnPackage(), Id, u"%s", Text != nullptr ? Text : u"");
  RefreshPageLabel(toolkit::FindNodeById(Page, StyleOf(Key)));
}

VOID SetFlashPageText(EFI_STRING_ID Id, CHAR16 *Buffer, LayoutNode *Page, UINT32 Key, EFI_STRING_ID SourceId) {
  CHAR16 *text = GetHiiString(OwnPackage(), SourceId, nullptr);
  if (Buffer != nullptr) {
    Buffer[0] = 0;
    if (text != nullptr) {
      UINTN i = 0;
      // The copy stops at 255 characters to leave room for the NUL, so a Buffer that is given must
      // hold at least 256 characters (512 bytes).
      for (; i + 1 < kEntryBufferBytes / sizeof(CHAR16) && text[i] != 0; ++i) Buffer[i] = text[i];
      Buffer[i] = 0;
    }
  }
  SetNetworkPageText(Id, text, Page, Key);
  // The string from GetHiiString belongs to this function and is freed once the label has taken
  // it.
  FreeAndClear(&text);
}

VOID CommitAccountFields() {
  CommitText(kAccountFieldKey);
  CommitText(kPasswordFieldKey);
}

VOID CommitAddressFields() {
  for (UINTN i = 0; i < kAddressOctets; ++i) CommitNumber(OctetFieldKey(i));
}

VOID WipeNetworkSecrets() {
  InternetUpdateState &flow = Flow();
  WipeText(flow.Account, kEntryBufferBytes);
  WipeText(flow.Password, kEntryBufferBytes);
  // The fields take the empty entries again, which drops (and wipes) what they held typed, so
  // a later loss of focus has nothing to store.
  for (UINT32 key : {kAccountFieldKey, kPasswordFieldKey}) {
    LayoutNode *node = NetworkNode(key);
    if (node != nullptr && node->Widget != nullptr) toolkit::RefreshNodeValue(node);
  }
  WipePppoeRecord();
}

VOID WipePppoeRecord() {
  InternetUpdateState &flow = Flow();
  if (flow.Config == nullptr) return;
  // A live PPPoE session keeps its record (its frames are built from it) until it is stopped;
  // the account in it is not needed once the session stands.
  volatile CHAR8 *name = flow.Config->Login_Name, *password = flow.Config->Login_Password;
  // Both arrays have the same size, so one loop clears them; volatile keeps the stores even when
  // the block is freed just below.
  for (UINTN i = 0; i < kPppoeLoginFieldSize; ++i) name[i] = password[i] = 0;
  flow.Config->LoginNameLength = flow.Config->LoginPasswordLength = 0;
  if (flow.PppoeState == nullptr) FreeAndClear(&flow.Config);
}

VOID ReleaseNetworkPage() {
  InternetUpdateState &flow = Flow();
  // The order matters: the wipe refreshes the fields through the page's nodes, so it comes before
  // the page is released, and the page goes before the blocks its fields are bound to.
  WipeNetworkSecrets();
  pages::ReleaseStaticPage(&flow.Page);
  FreeAndClear(&flow.Account);
  FreeAndClear(&flow.Password);
  flow.CurrentPanel = 0;
}

}  // namespace vexo::update
