// CTreeNodeContainer: construction, properties and the child area's height, the header text,
// states, collapse and expand, drawing and the pointer. Keys, the tree order and messages are in
// TreeNodeKeys.cpp.
#include "widgets/TreeNodeContainer.h"

#include "engine/core/Memory.h"
#include "gfx/Canvas.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/images/ImageLoaders.h"
#include "toolkit/items/ItemFrame.h"
#include <uefi/Guid.h>
#include "toolkit/view/ViewObserver.h"
#include "widgets/MemberListener.h"
#include "widgets/OwnerEvent.h"
#include "widgets/PropertyValues.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

// Builds and runs one tree node out of nested views: the content view holds the child area, whose
// first child is the header text and whose later children are the rows. Build makes these parts
// once and may stop early, which leaves members null, so the other methods test them before use.
// ApplyProperties then decides whether the node's height follows its rows or is given from
// outside. Collapse and Expand both go through ShowRows, which switches the rows, lays them out
// again and lets OnHeightChanged carry the new extent up to the node's own view. Drawing and
// pointer handling read the expanded and hover flags these steps leave behind.
RefPtr<CTreeNodeContainer> CTreeNodeContainer::Make(CView *parent) {
  CTreeNodeContainer *node = new (std::nothrow) CTreeNodeContainer();
  if (node == nullptr) return nullptr;
  node->Build(parent);
  return RefPtr<CTreeNodeContainer>::Adopt(node);
}

CTreeNodeContainer *CTreeNodeContainer::FromView(const CView *view) {
  // The address of the static class identity is compared, which is what makes the static_cast
  // below valid; a view with another kind of delegate gives null.
  if (view == nullptr || view->GetDelegate() == nullptr || view->GetDelegate()->Identity() != &kClass) return nullptr;
  return static_cast<CTreeNodeContainer *>(view->GetDelegate());
}

void CTreeNodeContainer::Build(CView *parent) {
  CSetupItem::Build(parent);
  if (contentView_ == nullptr) return;
  // The node draws its header band and icons itself.
  if (GetView() != nullptr) GetView()->SetHasContent(TRUE);
  contentView_->SetClip(TRUE);
  // The temporary reference ends with this statement; the raw pointer stays usable because the
  // content view holds the child area.
  childArea_ = CView::Make(contentView_).Get();
  if (childArea_ == nullptr) return;
  childArea_->SetVisible(TRUE);
  // The header must be created before any row: ShowRows, FirstRow and DeepestLast take the child
  // area's first child for the header and leave it out.
  RefPtr<CTextWidget> header = CTextWidget::Make(childArea_);
  if (header && header->GetView() != nullptr) {
    header_ = header.Get();
    // The default size follows the vertical scale: 20 at a scale of 1.5 gives 30. A list with
    // property 310 replaces it in ApplyProperties.
    header_->FontSize = (INT32)(kTreeHeaderFontSize * gToolkit.ScaleY);
    header_->GetView()->SetForegroundColor(kTreeHeaderTextColor);
    header_->GetView()->SetAutoWidth(TRUE);
  }
  RefPtr<CStackLayout> layout = CStackLayout::Make();
  if (layout) {
    layout_ = layout.Get();
    childArea_->SetLayout(layout_);
  }
}

CTreeNodeContainer::~CTreeNodeContainer() { FreeAndClear(&headerText_); }

// Properties and sizes.

void CTreeNodeContainer::ApplyProperties(const PropertyRecord *list) {
  // The base class sees the list first; FontGuid, FontSize and Metrics, which are read further
  // down, are not set in this method.
  CSetupItem::ApplyProperties(list);
  CView *view = GetView();
  if (view == nullptr || childArea_ == nullptr || contentView_ == nullptr) return;
  CView *headerView = header_ != nullptr ? header_->GetView() : nullptr;
  // Records are applied in list order, so when an id occurs twice the later record wins. Ids
  // without a case here are passed over.
  for (const PropertyRecord *record = list; record != nullptr; record = record->Next) {
    const UINT32 value = PropertyU32(record);
    switch (record->Id) {
      case 312: if (headerView != nullptr) headerView->SetHorizontalAlignment((INT32)value); break;
      case 328: if (headerView != nullptr) headerView->SetVerticalAlignment((INT32)value); break;
      case 332: if (headerView != nullptr) headerView->SetAutoSize(value != 0); break;
      case 333: if (headerView != nullptr) headerView->SetX((INT32)value); break;
      case 348: expandable_ = value != 0 ? 1 : 0; break;
      case 599: expandedIcon_ = (UINT16)value; break;
      case 600: collapsedIcon_ = (UINT16)value; break;
      case 601: reservedIcon_ = (UINT16)value; break;
      case 602: hoverIcon_ = (UINT16)value; break;
      case 603: hoverZoneIcon_ = (UINT16)value; break;
      default: break;
    }
  }
  if (header_ != nullptr) {
    if (FontGuid.Present) header_->SetFontGuid(&FontGuid.Key);
    // The size is replaced only when this list carries property 310; otherwise the header keeps
    // the one it has.
    if (FindProperty(list, 310) != nullptr && FontSize != 0) {
      header_->FontSize = (INT32)FontSize;
      headerView->SetHeight(kTreeHeaderHeight);
    }
  }
  if (layout_ != nullptr) {
    // The metric is taken as a signed number before scaling and the product is cut to an integer:
    // 5 at a scale of 1.5 gives 7, and -4 gives -6.
    layout_->SetPlace(4, (INT32)((INT32)Metrics[2] * gToolkit.ScaleX));
    layout_->SetPlace(5, (INT32)((INT32)Metrics[3] * gToolkit.ScaleY));
    layout_->SetPlace(7, (INT32)((INT32)Metrics[5] * gToolkit.ScaleY));
  }
  // The layout has to run before OnHeightChanged, which reads the extent of the stacked rows.
  childArea_->Relayout();
  if (view->IsAutoHeight()) {
    childArea_->SetAutoHeight(TRUE);
    // Properties can be applied more than once, and the flag keeps a second listener from being
    // attached to the same child area.
    if (!listening_) {
      listening_ = CMemberListener<CTreeNodeContainer>::Attach(childArea_, kObserveRelayout, this,
                                                               &CTreeNodeContainer::OnHeightChanged);
    }
    // Called directly as well, because on the first pass the listener was not yet attached when
    // Relayout ran above.
    OnHeightChanged();
  } else {
    contentView_->SetHeight(view->GetHeight());
    childArea_->SetHeight(view->GetHeight());
  }
}

// Heights flow in two directions. With automatic height the rows' extent sets the content view,
// the child area and then the node; otherwise the node's given height sets the two inner views.
void CTreeNodeContainer::OnHeightChanged() {
  if (childArea_ == nullptr || contentView_ == nullptr || GetView() == nullptr) return;
  if (childArea_->IsAutoHeight()) {
    const INT32 extent = layout_ != nullptr ? layout_->ContentExtent() : 0;
    // An unchanged extent ends the call. The new extent is stored before any SetHeight, so if one
    // of those calls leads back here, the nested call stops at this line.
    if (extent == lastExtent_) return;
    lastExtent_ = extent;
    const INT32 height = extent < 0 ? 0 : extent;
    contentView_->SetHeight(height);
    childArea_->SetHeight(height);
    // The node is as high as its content.
    GetView()->SetHeight(height + 2 * GetView()->GetVerticalInset());
    return;
  }
  // The inset is taken off at top and bottom: a node 50 high with an inset of 3 leaves 44 for the
  // content.
  const INT32 height = GetView()->GetHeight() - 2 * GetView()->GetVerticalInset();
  contentView_->SetHeight(height);
  childArea_->SetHeight(height);
}

// The width comes from the parent view, not from the node itself. Under a parent 600 wide the
// child area gets 580, and a nested node, whose parent is that child area, gets 560.
void CTreeNodeContainer::OnWidthChanged() {
  CView *view = GetView();
  if (view == nullptr || contentView_ == nullptr || childArea_ == nullptr) return;
  // Each nesting level is 20 px narrower than its parent.
  const INT32 width = (view->GetParent() != nullptr ? view->GetParent()->GetWidth() : view->GetWidth()) - kStackIndent;
  contentView_->SetWidth(width);
  childArea_->SetWidth(width);
}

// Data and states.

void CTreeNodeContainer::SetData(VOID *data, UINT32 length) {
  CSetupItem::SetData(data, length);
  // Without data the header keeps its present text, and so it does below when the value has no
  // text form.
  if (data == nullptr || header_ == nullptr) return;
  CHAR16 *text = nullptr;
  FormatSetupValue(data, length, &text, GetValueKind(), kBaseSignedDecimal);
  if (text == nullptr) return;
  // The old text stays alive until the widget holds the new one.
  header_->SetText(text);
  FreeAndClear(&headerText_);
  headerText_ = text;
}

// Climbs through the plain views in between, such as the parent's child area and content view,
// until one belongs to a tree node. Null means this is a top node.
CTreeNodeContainer *CTreeNodeContainer::ParentNode() const {
  for (CView *up = GetView() != nullptr ? GetView()->GetParent() : nullptr; up != nullptr; up = up->GetParent()) {
    if (CTreeNodeContainer *node = FromView(up)) return node;
  }
  return nullptr;
}

void CTreeNodeContainer::SetState(UINT32 state) {
  CSetupItem::SetState(state);
  CView *view = GetView();
  if (view == nullptr) return;
  // The result depends on the parent chain, so the view must already hang in its tree when the
  // state is set.
  const BOOLEAN shown = state == kItemNormal && ParentNode() == nullptr;
  // A nested node in state 0 waits for its parent to expand; states 1 and 2 never show.
  hiddenForGood_ = state != kItemNormal ? 1 : 0;
  view->SetVisible(shown);
  view->SetPointerTarget(shown);
  view->SetLayoutNeutral(!shown);
  // Only the flag is reset here. Nested nodes hide themselves through their own SetState.
  expanded_ = 0;
}

// Switches the direct rows only. A nested node keeps its own expanded flag while hidden, so it
// comes back as it was left. A node without children returns early with its flag unchanged.
void CTreeNodeContainer::ShowRows(BOOLEAN show) {
  if (childArea_ == nullptr || childArea_->GetFirstChild() == nullptr) return;
  // Starts at the second child, since the first is the header and stays visible when collapsed.
  for (CView *row = childArea_->GetFirstChild()->GetNextSibling(); row != nullptr; row = row->GetNextSibling()) {
    CTreeNodeContainer *node = FromView(row);
    // Rows in state 1 or 2 must not reappear on Expand, so they are left as SetState put them.
    if (node != nullptr && node->IsHiddenForGood()) continue;
    row->SetVisible(show);
    row->SetPointerTarget(show);
    row->SetLayoutNeutral(!show);
  }
  expanded_ = show ? 1 : 0;
  childArea_->Relayout();
  OnHeightChanged();
}

void CTreeNodeContainer::Collapse() { ShowRows(FALSE); }

void CTreeNodeContainer::Expand() { ShowRows(TRUE); }

void CTreeNodeContainer::Activate() {
  // The event gets the address of this local, which is valid only until SendOwnerEvent returns.
  UINT32 detail = 0;
  SendOwnerEvent(this, kEventActivate, &detail);
}

// Drawing.

void CTreeNodeContainer::DrawPackageImage(gfx::Canvas &canvas, UINT16 id, BOOLEAN atRight) {
  if (id == 0 || contentView_ == nullptr) return;
  ImageRef image = LoadImageById(GetPlaceholderImage(), &ImagePackages[0], 1, id);
  if (!image) return;
  const float x0 = (float)contentView_->GetX(), y0 = (float)contentView_->GetY();
  const float x = atRight ? (float)(contentView_->GetWidth() - image->Width() - 5) : 0.0f;
  canvas.DrawBitmap(*image, x0 + x, y0 + (float)(11 - image->Height() / 2));
}

void CTreeNodeContainer::Draw(gfx::Canvas &canvas) {
  DrawItemFrame(this, canvas);
  if (contentView_ == nullptr) return;
  // Focus wins over hover when both apply, and 0 means no band. The band goes over the frame and
  // under the icons.
  const UINT32 band = IsFocused() ? kTreeFocusedBand : IsHovered() ? kTreeHoveredBand : 0;
  if (band != 0) {
    gfx::Paint paint;
    paint.SetColor(band);
    paint.SetAntiAlias(false);
    canvas.DrawRect(gfx::Rect::FromXYWH((float)contentView_->GetX(), (float)contentView_->GetY(),
                                        (float)contentView_->GetWidth(), (float)kTreeHeaderHeight),
                    paint);
  }
  if (IsHovered() && hoverIcon_ != 0 && hoverZoneIcon_ != 0) {
    DrawPackageImage(canvas, hoverZone_ != 0 ? hoverZoneIcon_ : hoverIcon_, TRUE);
  }
  if (expandable_ != 0 && !IsZeroGuid(ImagePackages[0])) {
    DrawPackageImage(canvas, expanded_ != 0 ? expandedIcon_ : collapsedIcon_, FALSE);
  }
}

// Pointer.

BOOLEAN CTreeNodeContainer::InHoverZone(INT32 x, INT32 y) const {
  const INT32 w = contentView_ != nullptr ? contentView_->GetWidth() : 0;
  // With a width of 300 the zone covers x from 286 to 295 and y from 7 to 21.
  return x > w - 15 && x <= w - 5 && y >= 7 && y <= 21;
}

void CTreeNodeContainer::OnPointerEnter(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (GetState() != kItemNormal || GetView() == nullptr) return;
  const UINT8 inZone = InHoverZone(x, y) ? 1 : 0;
  // Crossing the zone's edge has to redraw, because Draw picks the icon by this flag. When neither
  // the zone nor the hover state changes, the call ends without a redraw.
  if (inZone != hoverZone_) {
    hoverZone_ = inZone;
  } else if (IsHovered()) {
    return;
  }
  CSetupItem::OnPointerEnter(x, y, flags, hit);
  GetView()->InvalidateContent();
}

void CTreeNodeContainer::OnPointerLeave(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (GetState() != kItemNormal || GetView() == nullptr) return;
  hoverZone_ = 0;
  CSetupItem::OnPointerLeave(x, y, flags, hit);
  GetView()->InvalidateContent();
}

void CTreeNodeContainer::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  // Right of the toggle zone a click never collapses or expands. With a width of 300 it activates
  // the node for x from 278 to 300 within the header line, provided there is a callback.
  if (x > kTreeToggleZone) {
    const INT32 w = contentView_ != nullptr ? contentView_->GetWidth() : 0;
    if (x > w - kTreeActivateZone && x <= w && y >= 1 && y <= kTreeHeaderHeight && GetCallback() != nullptr) Activate();
    return;
  }
  if (expandable_ == 0) return;
  if (expanded_ != 0) {
    Collapse();
  } else {
    Expand();
  }
}

}  // namespace vexo::widgets
