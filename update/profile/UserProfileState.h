// The settings-profile page's globals: its folder and list lines, its page, the worker of the
// current launch, and the settings text of the last Ctrl+F2 with its lines.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "update/browser/FolderBrowser.h"
#include "update/profile/ProfileWorker.h"

namespace vexo {

struct UserProfileState {
  CHAR16 *Folder = nullptr;  // kFolderBytes pool block
  ListingLines FileLines;
  pages::StaticPage Page;
  PROFILE_WORKER Worker = nullptr;
  CHAR16 *SettingsText = nullptr;  // byte-order mark, stamp and lines, no terminator
  UINTN SettingsTextSize = 0;      // in bytes
  ListingLines SettingsLines;
};

}  // namespace vexo
