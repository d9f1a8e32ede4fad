// The password dialog's three boxes in a tree (current 0, new 1, confirm 2) and the question
// facts the dialog's parts share.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "pages/password/PasswordLayout.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// The drive passwords' variable index; the setup's own passwords are kEngineSetupIndex.
inline constexpr UINT32 kDrivePasswordIndex = 6;

// The box index of an own key, or -1.
inline INTN PasswordBoxIndex(UINT32 Key) {
  switch (Key) {
    case kCurrentBoxKey: return 0;
    case kNewBoxKey: return 1;
    case kConfirmBoxKey: return 2;
    default: return -1;
  }
}

// Depth first in child order, so the boxes come current, new, confirm.
template <typename Visit>
VOID ForEachPasswordBox(toolkit::LayoutNode *Node, const Visit &Fn) {
  if (Node == nullptr) return;
  for (toolkit::LayoutNode *child = Node->FirstChild; child != nullptr; child = child->NextSibling) {
    const INTN index = PasswordBoxIndex(child->Key);
    if (index >= 0) Fn(child, (UINTN)index);
    ForEachPasswordBox(child, Fn);
  }
}

inline toolkit::LayoutNode *FindPasswordBox(toolkit::LayoutNode *Root, UINTN Index) {
  toolkit::LayoutNode *found = nullptr;
  ForEachPasswordBox(Root, [&](toolkit::LayoutNode *Node, UINTN At) {
    if (At == Index && found == nullptr) found = Node;
  });
  return found;
}

inline INTN PasswordBoxIndexOf(toolkit::LayoutNode *Root, const toolkit::NodeDescriptor *Descriptor) {
  INTN found = -1;
  ForEachPasswordBox(Root, [&](toolkit::LayoutNode *Node, UINTN At) {
    if (Node->Descriptor == Descriptor && found < 0) found = (INTN)At;
  });
  return found;
}

// The characters a typed text of the question holds: its maximum length within its width.
UINTN PasswordCapacity(const SetupControl *Control);

}  // namespace vexo::pages
