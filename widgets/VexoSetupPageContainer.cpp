#include "widgets/VexoSetupPageContainer.h"

#include "engine/text/EngineAction.h"
#include "toolkit/items/ItemMessages.h"
#include "widgets/ContainerMessages.h"
#include "widgets/HorizontalListContainer.h"
#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Linked-view chains end within this many links (a chain that loops back never ends).
constexpr int kMaxChainLinks = 4096;

}  // namespace

RefPtr<CVexoSetupPageContainer> CVexoSetupPageContainer::Make(CView *parent) {
  CVexoSetupPageContainer *page = new (std::nothrow) CVexoSetupPageContainer();
  if (page == nullptr) return nullptr;
  page->Build(parent);
  return RefPtr<CVexoSetupPageContainer>::Adopt(page);
}

CView *CVexoSetupPageContainer::FindTabBar() const {
  for (CView *child = contentView_ != nullptr ? contentView_->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNextSibling()) {
    if (child->GetDelegate() != nullptr && child->GetDelegate()->IsKindOf(CHorizontalListContainer::kClass)) {
      return child;
    }
  }
  return nullptr;
}

void CVexoSetupPageContainer::GiveToTabBar(UINT32 action) {
  CView *tabBar = FindTabBar();
  if (tabBar == nullptr || inTabBar_) return;
  inTabBar_ = TRUE;
  tabBar->OnKey(action);
  inTabBar_ = FALSE;
}

void CVexoSetupPageContainer::OnMessage(UINT32 message) {
  CView *view = GetView();
  if (view == nullptr || view->GetParent() == nullptr) return;
  switch (message) {
    case kMessageNavigateLeft: GiveToTabBar((UINT32)EngineAction::Left); return;
    case kMessageNavigateRight: GiveToTabBar((UINT32)EngineAction::Right); return;
    case kMessageNavigateTab: PostToContainer(message); return;
    case kMessageChildFocused:
      TakeChildFocus(GetView(), ChainEnd::Mark);
      ReportFocusedQuestion();
      return;
    default: return;
  }
}

// When the focus came from a page inside this one, the end of the active chain is the item
// that gained it: its engine handle names the focused question.
void CVexoSetupPageContainer::ReportFocusedQuestion() {
  CView *active = GetView()->GetLinkedView();
  if (active == nullptr || active->GetDelegate() == nullptr || !active->GetDelegate()->IsKindOf(CPageContainer::kClass)) {
    return;
  }
  CView *end = active;
  for (int links = 0; end->GetLinkedView() != nullptr && links < kMaxChainLinks; ++links) end = end->GetLinkedView();
  CSetupItem *item = end->GetDelegate() != nullptr ? end->GetDelegate()->AsSetupItem() : nullptr;
  // An item bound to nothing names no question.
  if (item == nullptr || !HasDescriptor(item->GetEngineHandle())) return;
  SendOwnerEvent(this, kEventFocusedQuestion, item->GetEngineHandle(), FocusRule::Any);
}

}  // namespace vexo::widgets
