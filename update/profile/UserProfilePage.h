// The settings-profile page's routines: preparing and building the page, the drive and file
// lists, loading a chosen profile, saving with F2 and Ctrl+F2, the settings text, leaving, and
// the modal run of one launch.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/PageListBinding.h"
#include "update/profile/ProfileWorker.h"

namespace vexo::update {

// The board identity the page shows.
inline constexpr const CHAR8 *kProfileBoardModel = "KYX Q770-NOVA MARINE";
inline constexpr const CHAR8 *kProfileVersionPart1 = "04";
inline constexpr const CHAR8 *kProfileVersionPart2 = "09";
inline constexpr const CHAR16 *kProfileBuildDate = u"08/24/2018";
inline constexpr UINTN kProfileNameChars = 20;

// Shows the page over the current page with the worker until the user leaves it; the page
// that was current comes back. The USB volume list must hold a USB volume.
EFI_STATUS RunUserProfile(PROFILE_WORKER Worker);

EFI_STATUS InitUserProfilePage();
EFI_STATUS BuildUserProfilePage();
toolkit::LayoutNode *UserProfileRoot();
toolkit::LayoutNode *ProfileNode(UINT32 Key);
VOID FillProfileFileList();
EFI_STATUS OnProfileDriveChosen(INT64 Row, toolkit::PageListItems *Items);
EFI_STATUS OnProfileFileChosen(INT64 Row, toolkit::PageListItems *Items);
// The page root's keys: Esc leaves, F2 saves a profile, Ctrl+F2 (shift bit 0x04 or 0x08) the
// settings text. *Handled becomes 1 for those keys.
EFI_STATUS OnProfilePageKey(UINT8 *Handled);
VOID ConfirmLeaveUserProfile();
// The settings text of the listed questions into the page state; the number of lines.
UINTN ExportChangedSettingsText();
VOID FreeSettingsText();
VOID ReleaseUserProfilePage();

}  // namespace vexo::update
