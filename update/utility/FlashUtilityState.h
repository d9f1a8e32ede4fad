// The update utility's globals: its current folder and list lines, the board's two switches, the
// pages, the page and focus it returns to, the armed update method and the reset timer.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "update/browser/FolderBrowser.h"

namespace vexo {

enum class UpdateMethod : UINT64 { None = 0, Storage = 1, Internet = 2 };

struct FlashUtilityState {
  CHAR16 *Folder = nullptr;          // kFolderBytes pool block; "fs0:\" at entry
  ListingLines FileLines;            // what the file list shows
  BOOLEAN VolumesPresent = FALSE;
  UINT8 SecondImageHidden = 0;       // "SIBoardItemControl" byte 9
  UINT8 InternetEnabled = 0;         // "SIBoardItemControl" byte 24
  pages::StaticPage FlashPage;
  pages::StaticPage MethodPage;
  toolkit::LayoutNode *SavedPage = nullptr;
  toolkit::NodeDescriptor *SavedFocus = nullptr;
  UpdateMethod Method = UpdateMethod::None;
  UINT32 ProgressPercent = 0;        // what a refresh of the progress bar shows
  EFI_EVENT ResetTimer = nullptr;
};

}  // namespace vexo
