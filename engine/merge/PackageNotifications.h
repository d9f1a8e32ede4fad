// HII package notifications for forms packages: the database's notify routines only queue them;
// the GUI main loop replays the queue between two passes (dynamic pages added, dropped or
// re-parsed).
#pragma once

#include <uefi/Hii.h>

#include <list>
#include <vector>

namespace vexo {

enum class PackageNotifyType : UINTN { New = 1, Remove = 2, Add = 8 };

struct PackageNotificationNode {
  UINT64 Handle = 0;
  PackageNotifyType Type = PackageNotifyType::New;
  std::vector<UINT8> FormPackage;  // copy for NEW and ADD
};

struct PackageNotificationState {
  std::list<PackageNotificationNode> Queue;
  bool Pending = false;
};
extern PackageNotificationState gPackageNotifications;
VOID ResetPackageNotificationState();

// NEW, REMOVE and ADD notifications for forms packages; the first failure is returned.
EFI_STATUS RegisterPackageNotifications();
VOID UnregisterPackageNotifications();

EFI_STATUS EFIAPI QueuePackageNotification(UINT8 PackageType, CONST EFI_GUID *PackageGuid,
                                           CONST EFI_HII_PACKAGE_HEADER *Package, EFI_HII_HANDLE Handle,
                                           EFI_HII_DATABASE_NOTIFY_TYPE NotifyType);

// Prunes the queue and processes it in order; run once per main-loop pass.
VOID ReplayPackageNotifications();

// Drops every queued notification (Form Browser 2 after its session, the engine's shutdown).
VOID ReleasePackageNotifications();

}  // namespace vexo
