// The internet update's routines: the network page and its panels, the network stack, the
// interfaces, the connection by type, the index check, the download with its progress box and
// the status panel.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "update/internet/InternetUpdateState.h"

namespace vexo::update {

// What ReportNetworkStatus shows.
enum class NetworkStatus : UINTN {
  ConnectionFailed = 0,
  ConnectionLost = 1,  // failed after a connection existed: disconnects
  IndexFailed = 2,
  DownloadFailed = 3,
  UpToDate = 4,
};

// The running firmware's version as the index compares it ("04" and "09" -> 409).
UINT64 OwnFirmwareVersion();
// The index path of the server folder: "/pub/VEXO/mb/idx" + folder + model + ".idx".
EFI_STATUS BuildIndexPath(const CHAR8 *Folder, const CHAR8 *Model, CHAR8 *Path, UINTN PathSize);

// The page.
EFI_STATUS BuildNetworkPage();
toolkit::LayoutNode *NetworkPageRoot();
toolkit::LayoutNode *NetworkNode(UINT32 Key);
VOID ShowNetworkPanel(UINT32 PanelKey, UINT32 FocusKey);
VOID HideNetworkPanel(UINT32 PanelKey);
// The network page shown over the flash page, focused on DHCP, with only the panel visible.
VOID ShowOnlyNetworkPanel(UINT32 PanelKey, UINT32 FocusKey);
VOID SetNetworkPageText(EFI_STRING_ID Id, const CHAR16 *Text, toolkit::LayoutNode *Page, UINT32 Key);
VOID SetFlashPageText(EFI_STRING_ID Id, CHAR16 *Buffer, toolkit::LayoutNode *Page, UINT32 Key, EFI_STRING_ID SourceId);
// The edit boxes' typed texts and numbers stored through their bindings.
VOID CommitAccountFields();
VOID CommitAddressFields();
// The entries and the PPPoE record wiped (the record freed unless a session still uses it).
VOID WipeNetworkSecrets();
VOID WipePppoeRecord();
VOID ReleaseNetworkPage();

// The connection.
EFI_STATUS InstallNetworkInterfaces();
EFI_STATUS ConnectToInternet();
VOID CheckOnlineUpdate();
VOID ReportNetworkStatus(NetworkStatus Kind);
// The flash page's internet button: "Internet (Online)" or "Internet (Offline)".
VOID SetInternetButtonText(BOOLEAN Online);
// The PPPoE record of an attempt from the entries: EFI_INVALID_PARAMETER for an entry of more
// than 32 characters, EFI_OUT_OF_RESOURCES without memory.
EFI_STATUS FillPppoeConfig(const CHAR16 *Account, const CHAR16 *Password, PppoeConfig **Config);
// The PPPoE session stopped when one was set up, the record wiped.
VOID StopPppoe();

// The buttons.
EFI_STATUS OnDhcpButton();
EFI_STATUS OnPppoeButton();
EFI_STATUS OnFixedIpButton();
EFI_STATUS OnConnectionNextButton();
EFI_STATUS OnAddressOkButton();
EFI_STATUS OnNetworkBackButton();
EFI_STATUS OnNetworkCancelButton();
EFI_STATUS OnDownloadOkButton();
EFI_STATUS OnStatusOkButton();

// The download's progress box: open (TRUE) or close.
EFI_STATUS ShowDownloadProgress(BOOLEAN Open, CHAR16 *Title, CHAR16 *Message);
VOID EFIAPI OnDownloadProgressTimer(EFI_EVENT Event, VOID *Context);

// The records the next first installation uses (a board's or a test's stand-ins).
VOID UseNetworkInterfaceRecords(const NetworkInterfaceRecords &Records);

}  // namespace vexo::update
