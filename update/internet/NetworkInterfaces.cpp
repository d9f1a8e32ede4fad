// The five network interfaces on one handle of the flow's: installed once with this driver's
// image handle in their records, then each opened BY_DRIVER for the calls the flow makes.
#include "engine/core/EngineGlobals.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"

namespace vexo::update {
namespace {

// The initialisers are matched to the struct's members by position, so their order has to follow
// NetworkInterfaceRecords.
NetworkInterfaceRecords OwnRecords() {
  return {MakeNetDnsProtocol(), MakeNetHttpProtocol(), MakeNetPppoeProtocol(), MakeNetCableProtocol(),
          MakeNetDownloadProtocol()};
}

template <class T>
EFI_STATUS Open(const EFI_GUID &Guid, T **Interface) {
  InternetUpdateState &flow = gUpdate.Internet;
  // An interface opened by an earlier call is kept, which lets InstallNetworkInterfaces run before
  // every connection.
  if (*Interface != nullptr) return EFI_SUCCESS;
  VOID *found = nullptr;
  const EFI_STATUS status = gBS->OpenProtocol(flow.InterfaceHandle, const_cast<EFI_GUID *>(&Guid), &found,
                                              gImageHandle, flow.InterfaceHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  // EFI_ALREADY_STARTED means this image already holds the interface BY_DRIVER on this handle, so
  // it counts as success as long as a pointer came back.
  if (EFI_ERROR(status) && status != EFI_ALREADY_STARTED) return status;
  if (found == nullptr) return EFI_NOT_FOUND;
  *Interface = static_cast<T *>(found);
  return EFI_SUCCESS;
}

}  // namespace

// Call this before the first installation: the installed interfaces point into flow.Records, and a
// later copy would overwrite them while in use.
VOID UseNetworkInterfaceRecords(const NetworkInterfaceRecords &Records) {
  InternetUpdateState &flow = gUpdate.Internet;
  flow.Records = Records;
  flow.RecordsGiven = TRUE;
}

EFI_STATUS InstallNetworkInterfaces() {
  InternetUpdateState &flow = gUpdate.Internet;
  if (flow.InterfaceHandle == nullptr) {
    if (!flow.RecordsGiven) flow.Records = OwnRecords();
    NetworkInterfaceRecords &r = flow.Records;
    // A null handle makes the firmware create a new one. InterfaceHandle is set only after
    // success, so a failed installation is tried again by the next call.
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status = gBS->InstallMultipleProtocolInterfaces(
        &handle, &kNetDnsProtocolGuid, &r.Dns, &kNetHttpProtocolGuid, &r.Http, &kNetPppoeProtocolGuid, &r.Pppoe,
        &kNetCableProtocolGuid, &r.Cable, &kNetDownloadProtocolGuid, &r.Download, nullptr);
    if (EFI_ERROR(status)) return status;
    flow.InterfaceHandle = handle;
    r.Dns.ImageHandle = r.Http.ImageHandle = r.Pppoe.ImageHandle = r.Cable.ImageHandle = gImageHandle;
    r.Dns.InterfaceHandle = r.Http.InterfaceHandle = r.Pppoe.InterfaceHandle = handle;
  }
  // A second call finds them installed and goes on with what it opened.
  EFI_STATUS status = Open(kNetDnsProtocolGuid, &flow.Dns);
  // The first failure skips the remaining opens; a later call resumes with the pointers that are
  // still null.
  if (!EFI_ERROR(status)) status = Open(kNetHttpProtocolGuid, &flow.Http);
  if (!EFI_ERROR(status)) status = Open(kNetPppoeProtocolGuid, &flow.Pppoe);
  if (!EFI_ERROR(status)) status = Open(kNetCableProtocolGuid, &flow.Cable);
  if (!EFI_ERROR(status)) status = Open(kNetDownloadProtocolGuid, &flow.Download);
  return status;
}

}  // namespace vexo::update
