// F12: the screen copied at once, then a popup asks for the USB drive that the picture is
// written to as a BMP named after the drive and the time.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/PageListBinding.h"

namespace vexo::pages {

// Builds the popup into its slot (the tree there released once the new one stands); no page
// when the nodes cannot be allocated.
VOID BuildCaptureDrivePage();
// The popup list's routine: row -1 gives the drives, -2 is Escape, n writes the picture to the
// n-th drive offered.
EFI_STATUS OnCaptureDriveChosen(INT64 Row, toolkit::PageListItems *Items);
// The root's key routine: Escape closes the popup.
EFI_STATUS OnCapturePopupKey(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// Cancel: the popup goes, the volume list is freed and the page of F12 comes back with its focus.
EFI_STATUS CloseCapturePopup(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
// Sends the popup's view behind its siblings, out of sight, and repaints its area.
VOID HideCapturePopup();
// The popup's root, or null while none stands.
toolkit::LayoutNode *CapturePopupRoot();
// The drive popup's page and the snapshot freed (the session ends).
VOID ReleaseScreenCapture();

}  // namespace vexo::pages
