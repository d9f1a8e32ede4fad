/*
 * Turns the front end's working copy of "Setup" into a profile block and back. The launch stores
 * the boot services and passes the worker to the front end; when called, the worker looks up the
 * access protocol again and copies straight from or into the cached bytes. The launch has to come
 * first, since without the stored pointer there is no working copy to reach. A load changes the
 * working copy and writes no variable itself.
 */
#include "board/driver/DemoProfileWorker.h"

#include <cstring>

#include "board/data/BoardGuids.h"
#include "boot/events/SetupVariableAccess.h"

namespace vexo::board {
namespace {

constexpr CHAR8 kMagic[4] = {'V', 'X', 'P', 'F'};

// Set by LaunchDemoUserProfile, because the worker's parameters carry no boot services.
EFI_BOOT_SERVICES *gProfileBootServices = nullptr;

SetupVariableAccessProtocol *Access() {
  if (gProfileBootServices == nullptr) return nullptr;
  VOID *iface = nullptr;
  if (EFI_ERROR(gProfileBootServices->LocateProtocol(const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID),
                                                     nullptr, &iface))) {
    return nullptr;
  }
  return static_cast<SetupVariableAccessProtocol *>(iface);
}

// The "Setup" working copy, or false.
bool WorkingSetup(UINT8 **Bytes, UINT64 *Size) {
  SetupVariableAccessProtocol *access = Access();
  EFI_GUID guid = kSetupVariableGuid;
  return access != nullptr && access->FindCachedVariable != nullptr &&
         !EFI_ERROR(access->FindCachedVariable(u"Setup", &guid, Bytes, Size)) && *Bytes != nullptr;
}

INT64 Load(const UINT8 *File, UINT64 FileSize) {
  DemoProfileHeader header{};
  if (File == nullptr || FileSize < sizeof(header)) return -1;
  std::memcpy(&header, File, sizeof(header));
  UINT8 *setup = nullptr;
  UINT64 setupSize = 0;
  // FileSize is at least 20 here, so the subtraction cannot wrap. The stated size must match both
  // the rest of the file and the working copy: a file of 1020 bytes needs a SettingsSize of 1000
  // and a working copy of 1000 bytes.
  if (std::memcmp(header.Magic, kMagic, sizeof(kMagic)) != 0 || header.SettingsSize != FileSize - sizeof(header) ||
      !WorkingSetup(&setup, &setupSize) || header.SettingsSize != setupSize) {
    return -1;
  }
  if (header.Platform != kDemoProfilePlatform) return -2;
  if (header.CpuFamily != kDemoProfileCpuFamily) return -3;
  if (header.ControlVersion != kDemoProfileControlVersion) return -4;
  // Comes after all checks, so a refused file leaves the working copy unchanged.
  std::memcpy(setup, File + sizeof(header), (size_t)setupSize);
  return 0;
}

VOID Save(UINT64 *Size, VOID **Buffer) {
  *Size = 0;
  *Buffer = nullptr;
  UINT8 *setup = nullptr;
  UINT64 setupSize = 0;
  if (!WorkingSetup(&setup, &setupSize)) return;
  const UINTN total = sizeof(DemoProfileHeader) + (UINTN)setupSize;
  VOID *block = nullptr;
  // The block is not freed here but passes to the caller. Size and Buffer were cleared at the
  // start and are set once the block is complete, so an early return reports no bytes.
  if (EFI_ERROR(gProfileBootServices->AllocatePool(EfiBootServicesData, total, &block)) || block == nullptr) return;
  DemoProfileHeader header{};
  std::memcpy(header.Magic, kMagic, sizeof(kMagic));
  header.Platform = kDemoProfilePlatform;
  header.CpuFamily = kDemoProfileCpuFamily;
  header.ControlVersion = kDemoProfileControlVersion;
  header.SettingsSize = (UINT32)setupSize;
  std::memcpy(block, &header, sizeof(header));
  std::memcpy(static_cast<UINT8 *>(block) + sizeof(header), setup, (size_t)setupSize);
  *Buffer = block;
  *Size = total;
}

}  // namespace

// Size and Buffer are input in mode 0 and output in mode 1. Saving returns 0 even when nothing
// could be saved, so the caller has to look at Size; other modes do nothing and return 0.
INT64 EFIAPI DemoProfileWorker(UINT64 Mode, UINT64 *Size, VOID **Buffer) {
  if (Size == nullptr || Buffer == nullptr) return -1;
  if (Mode == 0) return Load(static_cast<const UINT8 *>(*Buffer), *Size);
  if (Mode == 1) Save(Size, Buffer);
  return 0;
}

VOID LaunchDemoUserProfile(EFI_BOOT_SERVICES *BootServices) {
  gProfileBootServices = BootServices;
  SetupVariableAccessProtocol *access = Access();
  if (access != nullptr && access->LaunchUserProfile != nullptr) access->LaunchUserProfile((VOID *)DemoProfileWorker);
}

}  // namespace vexo::board
