// One node of a collapsible tree (kind 2008) inside a vertical list: a 23-px header line with a
// text, an expand icon at the left and a hover icon at the right, and below it the node's rows
// stacked by a stack layout, each level 20 px narrower. Left collapses and Right expands an
// expandable node, Up and Down walk the visible nodes in tree order, Page Up and Page Down walk
// until the list has scrolled by one viewport, and Enter or a click on the right end of the
// header sends the owner event 9 (detail 0). Pages broadcast collapse all and expand all.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/StackLayout.h"

namespace vexo::widgets {

class CVerticalListContainer;

inline constexpr INT32 kTreeHeaderHeight = 23;
inline constexpr INT32 kTreeToggleZone = 20;  // x <= 20 toggles an expandable node
inline constexpr INT32 kTreeActivateZone = 23;
inline constexpr INT32 kTreeHeaderFontSize = 20;
inline constexpr UINT32 kTreeHeaderTextColor = 0xFFFFFFFF;
inline constexpr UINT32 kTreeFocusedBand = 0x55FFFFFF;
inline constexpr UINT32 kTreeHoveredBand = 0x33FFFFFF;

// Messages a page broadcasts down the view tree.
inline constexpr UINT32 kMessageCollapseAll = 36878;
inline constexpr UINT32 kMessageExpandAll = 36879;

class CTreeNodeContainer final : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CTreeNodeContainer"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CTreeNodeContainer> Make(toolkit::CView *parent);
  // The tree node a view belongs to, or null.
  static CTreeNodeContainer *FromView(const toolkit::CView *view);

  void Draw(gfx::Canvas &canvas) override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void SetData(VOID *data, UINT32 length) override;
  void SetState(UINT32 state) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  void Activate() override;
  toolkit::CView *GetContentView() const override { return childArea_; }

  void Collapse();
  void Expand();
  // The node before or after this one in the tree's visible order, or null.
  CTreeNodeContainer *PreviousTreeNode() const;
  CTreeNodeContainer *NextTreeNode() const;

  BOOLEAN IsExpandable() const { return expandable_ != 0; }
  BOOLEAN IsExpanded() const { return expanded_ != 0; }
  BOOLEAN IsHiddenForGood() const { return hiddenForGood_ != 0; }
  BOOLEAN IsPointerInZone() const { return hoverZone_ != 0; }
  const CHAR16 *GetHeaderText() const { return headerText_ != nullptr ? headerText_ : u""; }
  toolkit::CTextWidget *GetHeaderWidget() const { return header_; }
  CStackLayout *GetStackLayout() const { return layout_; }

 private:
  CTreeNodeContainer() = default;
  ~CTreeNodeContainer() override;
  void Build(toolkit::CView *parent);

  void ShowRows(BOOLEAN show);
  // Whether the view is a node that the tree order may visit.
  static CTreeNodeContainer *Walkable(toolkit::CView *view);
  // The node itself or, when expanded, its last row's deepest last expanded descendant.
  CTreeNodeContainer *DeepestLast();
  CTreeNodeContainer *ParentNode() const;
  CTreeNodeContainer *FirstRow() const;
  CVerticalListContainer *EnclosingList() const;
  void FocusNode(CTreeNodeContainer *node);
  void PageUp();
  void PageDown();
  UINTN CountTreeNodes() const;
  // The hover icon zone at the header's right end.
  BOOLEAN InHoverZone(INT32 x, INT32 y) const;
  void DrawPackageImage(gfx::Canvas &canvas, UINT16 id, BOOLEAN atRight);

  toolkit::CView *childArea_ = nullptr;       // owned by the content view
  CStackLayout *layout_ = nullptr;            // owned by the child area
  INT32 lastExtent_ = -1;
  CHAR16 *headerText_ = nullptr;              // owned pool text
  toolkit::CTextWidget *header_ = nullptr;    // owned by the child area
  UINT8 expandable_ = 0;
  UINT8 expanded_ = 0;
  UINT16 collapsedIcon_ = 0;    // 600
  UINT16 expandedIcon_ = 0;     // 599
  UINT16 reservedIcon_ = 0;     // 601, kept and not drawn
  UINT16 hoverIcon_ = 0;        // 602
  UINT16 hoverZoneIcon_ = 0;    // 603
  UINT8 hiddenForGood_ = 0;
  UINT8 hoverZone_ = 0;
  BOOLEAN listening_ = FALSE;
};

}  // namespace vexo::widgets
