/*
 * Implements two calls of the Legacy BIOS protocol on top of a plain state structure.
 * InstallLegacyBiosStandIn attaches protocol and state to the platform as one box and hands the
 * state to its caller, who fills the tables and sets the statuses. LegacyBoot and GetBbsInfo cast
 * the protocol pointer back to that box and answer from the current state, so later changes take
 * effect at once.
 */
#include "platform/host/loader/LegacyBiosStandIn.h"

#include <memory>

#include "Platform.h"
#include "lib/DevicePathLib.h"

namespace vexo::host {
namespace {

// The protocol comes first so that its address is also the box's address; both callbacks depend on
// that.
struct LegacyBiosBox {
  EFI_LEGACY_BIOS_PROTOCOL protocol{};
  LegacyBiosStandIn state;
};

EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL *This, BBS_BBS_DEVICE_PATH *BootOption, UINT32, VOID *) {
  if (This == nullptr || BootOption == nullptr) return EFI_INVALID_PARAMETER;
  auto *box = reinterpret_cast<LegacyBiosBox *>(This);
  // A copy is stored, since the path belongs to the caller. It is recorded before the hook runs,
  // so the attempt is listed even if the hook does not return.
  box->state.boots.push_back(DuplicateDevicePath(&BootOption->Header));
  if (box->state.boot) return box->state.boot(*BootOption);
  return box->state.bootStatus;
}

EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL *This, UINT16 *HddCount, HDD_INFO **HddInfo, UINT16 *BbsCount,
                             BBS_TABLE **BbsTable) {
  if (This == nullptr || HddCount == nullptr || HddInfo == nullptr || BbsCount == nullptr || BbsTable == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto *box = reinterpret_cast<LegacyBiosBox *>(This);
  // A configured failure leaves the caller's outputs untouched.
  if (EFI_ERROR(box->state.bbsInfoStatus)) return box->state.bbsInfoStatus;
  *HddCount = (UINT16)box->state.hdd.size();
  *HddInfo = box->state.hdd.empty() ? nullptr : box->state.hdd.data();
  *BbsCount = (UINT16)box->state.bbs.size();
  *BbsTable = box->state.bbs.empty() ? nullptr : box->state.bbs.data();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallLegacyBiosStandIn(Platform &platform, EFI_STATUS bootStatus, LegacyBiosStandIn **out) {
  // Attached before installing, so the interface address is that of the object the platform keeps.
  // Each call makes a new box.
  auto &box = platform.Attach(std::make_unique<LegacyBiosBox>());
  box.protocol.LegacyBoot = LegacyBoot;
  box.protocol.GetBbsInfo = GetBbsInfo;
  box.state.bootStatus = bootStatus;
  EFI_GUID guid = EFI_LEGACY_BIOS_PROTOCOL_GUID;
  EFI_HANDLE handle = nullptr;
  EFI_STATUS status =
      platform.BootServices()->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, &box.protocol);
  // The state is handed out even when the installation failed, so the returned status has to be
  // checked.
  if (out != nullptr) *out = &box.state;
  return status;
}

}  // namespace vexo::host
