/*
 * Links, unlinks, searches and frees the nodes of a page tree. Siblings form a doubly linked chain
 * entered through the parent's FirstChild, and appending, searching and freeing all walk it
 * forward from there. Searching and freeing recurse, so their stack use grows with the tree's
 * depth.
 */
#include "toolkit/nodes/LayoutNode.h"

#include "engine/core/Memory.h"
#include "toolkit/view/Widget.h"

namespace vexo::toolkit {

LayoutNode *AppendChildNode(LayoutNode *Parent, LayoutNode *Child) {
  if (Parent == nullptr || Child == nullptr) return nullptr;
  // The child's old parent and sibling links are overwritten, so it must already be out of any
  // other chain.
  Child->Parent = Parent;
  Child->NextSibling = nullptr;
  if (Parent->FirstChild == nullptr) {
    Child->PreviousSibling = nullptr;
    Parent->FirstChild = Child;
    return nullptr;
  }
  LayoutNode *last = Parent->FirstChild;
  while (last->NextSibling != nullptr) last = last->NextSibling;
  last->NextSibling = Child;
  Child->PreviousSibling = last;
  return last;
}

VOID RemoveChildNode(LayoutNode *Parent, LayoutNode *Child) {
  if (Parent == nullptr || Child == nullptr || Parent->FirstChild == nullptr) return;
  // Rewinding first lets the search also cover siblings ahead of FirstChild.
  LayoutNode *head = Parent->FirstChild;
  while (head->PreviousSibling != nullptr) head = head->PreviousSibling;
  LayoutNode *found = head;
  while (found != nullptr && found != Child) found = found->NextSibling;
  // Without this check, a node of another parent would have its own neighbours joined.
  if (found == nullptr) return;
  if (Child->PreviousSibling != nullptr) Child->PreviousSibling->NextSibling = Child->NextSibling;
  if (Child->NextSibling != nullptr) Child->NextSibling->PreviousSibling = Child->PreviousSibling;
  if (Parent->FirstChild == Child) {
    Parent->FirstChild = Child->PreviousSibling != nullptr ? Child->PreviousSibling : Child->NextSibling;
  }
}

LayoutNode *FindNodeById(LayoutNode *Root, UINT32 StyleId) {
  if (Root == nullptr) return nullptr;
  for (LayoutNode *child = Root->FirstChild; child != nullptr; child = child->NextSibling) {
    if (child->StyleId == StyleId) return child;
    // A child's whole subtree comes before its next sibling: with children A (id 1, holding B, id
    // 5) and C (id 5), searching 5 returns B.
    if (LayoutNode *below = FindNodeById(child, StyleId)) return below;
  }
  return nullptr;
}

VOID FreeLayoutTree(LayoutNode *Root) {
  if (Root == nullptr) return;
  for (LayoutNode *child = Root->FirstChild; child != nullptr;) {
    LayoutNode *next = child->NextSibling;
    FreeLayoutTree(child);
    child = next;
  }
  FreePropertyList(Root->Properties);
  Root->Properties = nullptr;
  NodeDescriptor *descriptor = Root->Descriptor;
  // HasDescriptor must come first, since the all-ones marker cannot be dereferenced for SubKind.
  if (HasDescriptor(descriptor) && Root->Key != kPasswordEntryNodeKey &&
      descriptor->SubKind != kSubKindPasswordEntry) {
    FreeAndClear(&descriptor->Data);
    FreeAndClear(&descriptor->TextCache);
    FreeAndClear(&Root->Descriptor);
  }
  if (CWidget *widget = Root->Widget) {
    // Cleared before the release, so the node never points at a widget it no longer holds.
    Root->Widget = nullptr;
    widget->Release();
  }
}

}  // namespace vexo::toolkit
