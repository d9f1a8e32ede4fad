// The password dialog: three password boxes (current, new, confirm) bound to a password
// question, checked and stored on Ok, with the message box for errors and for clearing.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

using toolkit::LayoutNode;
using toolkit::NodeDescriptor;

// What Ok found.
enum class PasswordResult : UINT32 {
  None = 0,
  Stored = 1,          // the new password is stored (or the drive took it)
  ClearRequested = 2,  // the right current password with empty new and confirm texts
  Invalid = 3,         // a missing current password, texts that differ or lie outside the limits,
                       // or a store that failed
  WrongCurrent = 4,
};

// The page built into the password slot; the bindings and typed texts of the tree it replaces
// are wiped and let go first.
VOID ReleasePasswordPage();
// Binds the dialog to the password question of the descriptor (when it is none, to the question
// it was bound to): every box gets the question, the typed texts are wiped, and the current box
// is hidden when the question has no password.
VOID BindPasswordDialog(LayoutNode *Root, NodeDescriptor *Descriptor);
// A character typed on a box (12: Backspace) added to or taken from its typed text, within the
// question's maximum length.
VOID TypePasswordCharacter(LayoutNode *Root, NodeDescriptor *Descriptor, CHAR16 Character);
// Checks the typed texts against the question and stores the new password when they pass.
// EFI_OUT_OF_RESOURCES when the texts could not be copied, EFI_NOT_READY when the dialog is bound
// to no question; otherwise EFI_SUCCESS and the result.
EFI_STATUS CheckPasswordDialog(LayoutNode *Root, PasswordResult *Result);
// Wipes and frees the typed texts and empties the boxes' widgets.
VOID ClearPasswordBoxes(LayoutNode *Root);
// Whether the question of the descriptor has a password: any non-zero byte of its stored field,
// or, for a drive question, the drive page's record of enabled security.
BOOLEAN HasStoredPassword(const NodeDescriptor *Descriptor);
// The buttons; a descriptor of all ones means none.
EFI_STATUS OnPasswordDialogOk(NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnPasswordDialogCancel(NodeDescriptor *Descriptor, VOID *Detail);

}  // namespace vexo::pages
