// State of the HII database merge: the synthesised root form set, the refresh events of
// REFRESH_ID questions, the package lists Form Browser 2 hands in, and the re-parse mode of
// dynamic pages. ResetMergeState() returns it to start-up.
#pragma once

#include <uefi/Uefi.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

struct RefreshEventEntry {
  EFI_EVENT Event = nullptr;
  SetupControl Control{};  // copy of the control head the event refreshes
};

inline constexpr UINTN kPackageNotifyKinds = 3;

// String ids of the option names of the boot or driver list, one per list position
// (kNoCachedName: none yet), for the package list they were made in.
inline constexpr UINT16 kNoCachedName = 0xFFFF;
struct OptionNameCache {
  UINT64 PackageList = 0;
  std::vector<UINT16> Ids;
};

struct MergeState {
  bool RunTimeTables = false;  // a merge has built the joined tables
  std::array<EFI_HANDLE, kPackageNotifyKinds> NotifyHandles{};
  UINTN RootRecord = 0;        // index of the synthesised root form set among the records
  UINTN ExtraRootEntries = 0;  // REFs used in the extra-entry part of the root package
  std::vector<std::unique_ptr<RefreshEventEntry>> RefreshEvents;  // stable addresses: event contexts

  // Form Browser 2: while it shows forms, only these package lists are merged.
  bool BrowserRunning = false;
  std::vector<UINT64> BrowserHandles;

  // From a package removal until the next ADD, NEW or clean-up.
  bool ReparseMode = false;
  UINT64 RemovedPackageList = 0;
  // The GUI's leave-page request for the page of a removed package list.
  bool LeavePageRequested = false;
  UINT16 CurrentPageId = 0;

  // Option lists of the special questions.
  OptionNameCache BootNames;
  OptionNameCache DriverNames;
};
extern MergeState gMerge;
VOID ResetMergeState();

}  // namespace vexo
