// The network page's buttons: the three connection types arm on a first press and connect on
// a second (or on Next), OK on the address panels connects with the typed entries, Back and
// Cancel.
#include <uefi/Ip4Config.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

InternetUpdateState &Flow() { return gUpdate.Internet; }

// TRUE when the button was armed and now acts (the arming cleared); else it is armed.
BOOLEAN ArmOrAct(ConnectionType Button) {
  // The arm is one shared value, so a press on another button moves it: DHCP then PPPoE leaves
  // PPPoE armed, and it takes a second PPPoE press to act.
  InternetUpdateState &flow = Flow();
  if (flow.ArmedButton != Button) {
    flow.ArmedButton = Button;
    return FALSE;
  }
  flow.ArmedButton = ConnectionType::None;
  return TRUE;
}

VOID ConnectByDhcp() {
  Flow().Type = ConnectionType::Dhcp;
  if (EFI_ERROR(InstallNetworkInterfaces())) {
    ReportNetworkStatus(NetworkStatus::ConnectionFailed);
    return;
  }
  if (!EFI_ERROR(ConnectToInternet())) CheckOnlineUpdate();
}

// The type chosen here is what OnAddressOkButton later branches on, because the PPPoE and fixed
// panels share that one OK handler.
VOID OpenPppoePanel() {
  Flow().Type = ConnectionType::Pppoe;
  ShowNetworkPanel(kPppoePanelKey, kAccountFieldKey);
}

VOID OpenFixedPanel() {
  Flow().Type = ConnectionType::Fixed;
  ShowNetworkPanel(kFixedPanelKey, kFirstOctetKey);
}

EFI_STATUS ConnectFixedAddresses() {
  InternetUpdateState &flow = Flow();
  // The typed digits must reach flow.Octets before the connection starts, since ConnectToInternet
  // takes no arguments and works from the flow state.
  CommitAddressFields();
  EFI_STATUS status = InstallNetworkInterfaces();
  if (EFI_ERROR(status)) {
    ReportNetworkStatus(NetworkStatus::ConnectionFailed);
    return status;
  }
  // LocateHandleBuffer allocates a new array on every call, so the list of an earlier attempt is
  // freed first or it would leak.
  FreeAndClear(&flow.ConfigDevices.Handles);
  flow.ConfigDevices.Count = 0;
  status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_IP4_CONFIG_PROTOCOL_GUID), nullptr,
                                   &flow.ConfigDevices.Count, &flow.ConfigDevices.Handles);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Locate Handle Buffer support Ip4 Config = %r\n", status);
    return status;
  }
  // The first listed device is tried first. With exactly two devices a failure moves on to index
  // 1; with one device the first result stands.
  flow.DeviceIndex = 0;
  status = ConnectToInternet();
  if (EFI_ERROR(status) && flow.ConfigDevices.Count == 2) {
    flow.DeviceIndex = 1;
    status = ConnectToInternet();
  }
  if (EFI_ERROR(status)) {
    ReportNetworkStatus(NetworkStatus::ConnectionFailed);
    return status;
  }
  CheckOnlineUpdate();
  return status;
}

}  // namespace

EFI_STATUS OnDhcpButton() {
  if (ArmOrAct(ConnectionType::Dhcp)) ConnectByDhcp();
  return EFI_SUCCESS;
}

EFI_STATUS OnPppoeButton() {
  if (ArmOrAct(ConnectionType::Pppoe)) OpenPppoePanel();
  return EFI_SUCCESS;
}

EFI_STATUS OnFixedIpButton() {
  if (ArmOrAct(ConnectionType::Fixed)) OpenFixedPanel();
  return EFI_SUCCESS;
}

EFI_STATUS OnConnectionNextButton() {
  // Next acts on whatever was armed by a single press and disarms it, so a repeated Next does
  // nothing until a type is pressed again.
  InternetUpdateState &flow = Flow();
  const ConnectionType armed = flow.ArmedButton;
  flow.ArmedButton = ConnectionType::None;
  switch (armed) {
    case ConnectionType::Dhcp: ConnectByDhcp(); break;
    case ConnectionType::Pppoe: OpenPppoePanel(); break;
    case ConnectionType::Fixed: OpenFixedPanel(); break;
    case ConnectionType::None: break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnAddressOkButton() {
  InternetUpdateState &flow = Flow();
  if (flow.Type == ConnectionType::Fixed) return ConnectFixedAddresses();
  if (flow.Type != ConnectionType::Pppoe) return EFI_SUCCESS;
  CommitAccountFields();
  EFI_STATUS status = InstallNetworkInterfaces();
  if (EFI_ERROR(status)) {
    // No connection will use the entries after a failed installation, so they are wiped before the
    // status is shown.
    WipeNetworkSecrets();
    ReportNetworkStatus(NetworkStatus::ConnectionFailed);
    return status;
  }
  status = ConnectToInternet();
  if (!EFI_ERROR(status)) CheckOnlineUpdate();
  return status;
}

// Back changes the panel and nothing else: the typed entries stay in their fields, while Cancel
// wipes them.
EFI_STATUS OnNetworkBackButton() {
  ShowNetworkPanel(kTypePanelKey, kDhcpButtonKey);
  return EFI_SUCCESS;
}

EFI_STATUS OnNetworkCancelButton() {
  // Leaving the page ends what was typed.
  WipeNetworkSecrets();
  // Without this, the first press on a type button at the next visit could act at once instead of
  // arming.
  Flow().ArmedButton = ConnectionType::None;
  ShowFlashPage(0);
  return EFI_SUCCESS;
}

}  // namespace vexo::update
