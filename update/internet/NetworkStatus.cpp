// The status panel: the two lines of the outcome, the disconnect after a failure that followed
// a connection, and the internet button's "Offline" once a connection is gone.
#include "engine/core/Memory.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/utility/FlashPageLayout.h"
#include "update/utility/FlashUtilityPages.h"

namespace vexo::update {
namespace {

constexpr EFI_STRING_ID kConnectionFailed = 601, kCheckConnection = 602, kFileNotFound = 603, kServerFailed = 604;
constexpr EFI_STRING_ID kSmile = 605, kUpToDate = 606, kOnline = 598, kOffline = 599;

// The buffer and its count are cleared together, so code that loops up to Count finds no entries
// after the release.
VOID FreeDevices(DeviceList *List) {
  FreeAndClear(&List->Handles);
  List->Count = 0;
}

VOID StopCable() {
  InternetUpdateState &flow = gUpdate.Internet;
  if (flow.Cable != nullptr) flow.Cable->Stop(flow.Cable);
}

VOID Disconnect() {
  InternetUpdateState &flow = gUpdate.Internet;
  // While a connection stands, the type recorded for it picks the teardown, because flow.Type
  // describes the current choice and may differ. Without a connection flow.Type is used, so a
  // half-finished PPPoE attempt still gets its StopPppoe and its record is wiped.
  const ConnectionType type = flow.Connected != 0 ? flow.ConnectedType : flow.Type;
  if (type == ConnectionType::Dhcp) StopCable();
  if (type == ConnectionType::Pppoe) StopPppoe();
  FreeDevices(&flow.CableDevices);
  FreeDevices(&flow.PppoeDevices);
  FreeDevices(&flow.DnsDevices);
  FreeDevices(&flow.HttpDevices);
  // The button text and the flag change just when a connection existed, so a second call leaves
  // the button alone.
  if (flow.Connected != 0) {
    SetInternetButtonText(FALSE);
    flow.Connected = 0;
  }
}

}  // namespace

VOID SetInternetButtonText(BOOLEAN Online) {
  CHAR16 buffer[kEntryBufferBytes / sizeof(CHAR16)];
  SetFlashPageText(kInternetButtonString, buffer, FlashPageRoot(), kInternetButtonKey, Online ? kOnline : kOffline);
}

VOID ReportNetworkStatus(NetworkStatus Kind) {
  InternetUpdateState &flow = gUpdate.Internet;
  EFI_STRING_ID first = kConnectionFailed, second = kCheckConnection;
  if (Kind == NetworkStatus::IndexFailed || Kind == NetworkStatus::DownloadFailed) {
    first = kFileNotFound;
    second = kServerFailed;
  } else if (Kind == NetworkStatus::UpToDate) {
    first = kSmile;
    second = kUpToDate;
  }
  CHAR16 buffer[kEntryBufferBytes / sizeof(CHAR16)];
  SetFlashPageText(kStatusLine1String, buffer, NetworkPageRoot(), kStatusLine1Key, first);
  SetFlashPageText(kStatusLine2String, buffer, NetworkPageRoot(), kStatusLine2Key, second);
  // UpToDate keeps the connection, so the next OpenInternetUpdate finds Connected set and goes
  // straight to the index check. ConnectionFailed tears nothing down here. For IndexFailed and
  // DownloadFailed the button turns to offline before the status panel appears.
  if (Kind != NetworkStatus::ConnectionFailed && Kind != NetworkStatus::UpToDate) Disconnect();
  flow.ArmedButton = ConnectionType::None;
  ShowOnlyNetworkPanel(kStatusPanelKey, kStatusOkKey);
}

EFI_STATUS OnStatusOkButton() {
  // CurrentPanel is put back to the type panel before the page switch, so the state no longer
  // names the status panel.
  gUpdate.Internet.CurrentPanel = StyleOf(kTypePanelKey);
  ShowFlashPage(0);
  return EFI_SUCCESS;
}

}  // namespace vexo::update
