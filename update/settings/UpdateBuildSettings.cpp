/*
 * Builds the update code's settings record from defaults and lays the entries of a section in the
 * driver's own firmware file over it. The first GetUpdateBuildSettings call does this and keeps
 * the result in gUpdate.Settings; gUpdate.SettingsRead marks it done, so later calls return the
 * same record. The file is found through the loaded image's device path, and ParseBuildSettings
 * reads the section's entries one by one. An entry changes only its own field, so a missing or
 * unfit entry leaves the default. SetUpdateBuildSettings fills the same record, and when called
 * first it keeps the file from being read.
 */
#include "update/settings/UpdateBuildSettings.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/LoadedImage.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "lib/ByteReader.h"
#include "lib/DevicePathLib.h"
#include "update/UpdateState.h"
#include "update/settings/BuildSettingsFormat.h"

namespace vexo {
namespace {

// Bounds the search, so it ends even on a volume that keeps returning sections.
constexpr UINTN kMaxSectionInstances = 64;

template <UINTN N>
VOID SetAscii(CHAR8 (&Dest)[N], const CHAR8 *Text) {
  // Clearing first and stopping at N - 1 keeps a terminator: VersionPart1 has 4 bytes and takes at
  // most 3 characters, and a longer text is cut.
  std::memset(Dest, 0, N);
  for (UINTN i = 0; i + 1 < N && Text[i] != 0; ++i) Dest[i] = Text[i];
}

// An ASCII value without terminator; one that does not fit is skipped.
template <UINTN N>
VOID StoreAscii(CHAR8 (&Dest)[N], const UINT8 *Value, UINTN Size) {
  // Size may be at most N - 1, so that the cleared last byte ends the text: ModelId has 32 bytes
  // and takes up to 31. Size 0 gives an empty text.
  if (Size >= N) return;
  std::memset(Dest, 0, N);
  std::memcpy(Dest, Value, Size);
}

// A UINT32 wait limit in milliseconds; 0 or a value of another size is skipped.
VOID StoreLimit(UINT32 *Dest, const UINT8 *Value, UINTN Size) {
  UINT32 limit = 0;
  if (Size != sizeof(limit)) return;
  std::memcpy(&limit, Value, sizeof(limit));
  if (limit != 0) *Dest = limit;
}

// The file name of the image's own firmware file, from the FvFile node of its path.
BOOLEAN OwnFileName(const EFI_LOADED_IMAGE_PROTOCOL *Image, EFI_GUID *Name) {
  const EFI_DEVICE_PATH_PROTOCOL *node = FindDevicePathNode(Image->FilePath, MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP);
  // The length is checked before the copy, so a short node is not read past its end.
  if (node == nullptr || DevicePathNodeLength(node) < sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) return FALSE;
  // The file's GUID directly follows the node's common header.
  std::memcpy(Name, (const UINT8 *)node + sizeof(EFI_DEVICE_PATH_PROTOCOL), sizeof(EFI_GUID));
  return TRUE;
}

// Applies the build-settings section of the driver's own file, when it has one.
VOID ReadOwnSettings(UpdateBuildSettings *Settings) {
  if (gBS == nullptr || gImageHandle == nullptr) return;
  auto *image = ProtocolOf<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle, EFI_LOADED_IMAGE_PROTOCOL_GUID);
  if (image == nullptr || image->DeviceHandle == nullptr) return;
  auto *volume = ProtocolOf<EFI_FIRMWARE_VOLUME2_PROTOCOL>(image->DeviceHandle, EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID);
  EFI_GUID file;
  if (volume == nullptr || !OwnFileName(image, &file)) return;
  for (UINTN instance = 0; instance < kMaxSectionInstances; ++instance) {
    // A null buffer asks ReadSection to allocate one from pool, which the caller has to free.
    VOID *section = nullptr;
    UINTN size = 0;
    UINT32 authentication = 0;
    // An error also marks the end of the sections; Settings then keeps its defaults.
    if (EFI_ERROR(volume->ReadSection(volume, &file, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, &section, &size,
                                      &authentication))) {
      return;
    }
    // A section of this type begins with its sub-type GUID. The size is checked first, so the
    // compare stays inside the buffer.
    const BOOLEAN found = section != nullptr && size >= sizeof(EFI_GUID) &&
                          std::memcmp(section, &kBuildSettingsSectionGuid, sizeof(EFI_GUID)) == 0;
    if (found) ParseBuildSettings((const UINT8 *)section + sizeof(EFI_GUID), size - sizeof(EFI_GUID), Settings);
    if (section != nullptr) gBS->FreePool(section);
    // The first section with the GUID ends the search, even when ParseBuildSettings refuses its
    // content.
    if (found) return;
  }
}

}  // namespace

UpdateBuildSettings DefaultUpdateBuildSettings() {
  // Fields not set below stay zero, which means no password, no server names and no resolver.
  UpdateBuildSettings settings = {};
  SetAscii(settings.ModelId, "KYX-Q770-NOVA-MARINE");
  SetAscii(settings.ModelName, "KYX Q770-NOVA MARINE");
  SetAscii(settings.VersionPart1, "04");
  SetAscii(settings.VersionPart2, "09");
  SetAscii(settings.BuildDate, "08/24/2018");
  settings.TcpReceiveIdleLimitMs = kDefaultTcpReceiveIdleLimitMs;
  settings.TcpCloseLimitMs = kDefaultTcpCloseLimitMs;
  settings.PppPhaseLimitMs = kDefaultPppPhaseLimitMs;
  return settings;
}

BOOLEAN ParseBuildSettings(const VOID *Data, UINTN Size, UpdateBuildSettings *Settings) {
  ByteReader reader(Data, Size);
  BuildSettingsHeader header;
  // Nothing is written to Settings before the header has passed.
  if (Settings == nullptr || !reader.Read(&header) || header.Signature != kBuildSettingsSignature ||
      header.Version != kBuildSettingsVersion) {
    return FALSE;
  }
  for (UINT16 i = 0; i < header.EntryCount; ++i) {
    BuildSettingEntry entry;
    if (!reader.Read(&entry)) break;
    // Take steps over the value whatever its id, so an unknown or unfit entry does not shift the
    // next one. An entry of Size 2 uses 4 + 2 = 6 bytes. Data that ends early stops the loop, and
    // the entries applied so far stay.
    const UINT8 *value = reader.Take(entry.Size);
    if (value == nullptr) break;
    switch ((BuildSettingId)entry.Id) {
      case BuildSettingId::ConsoleLockPassword:
        // Whole characters only, at most 11 of them or 22 bytes; the twelfth stays zero as
        // terminator.
        if (entry.Size % sizeof(CHAR16) == 0 && entry.Size / sizeof(CHAR16) <= kConsoleLockPasswordChars) {
          std::memset(Settings->ConsoleLockPassword, 0, sizeof(Settings->ConsoleLockPassword));
          std::memcpy(Settings->ConsoleLockPassword, value, entry.Size);
        }
        break;
      case BuildSettingId::ModelId: StoreAscii(Settings->ModelId, value, entry.Size); break;
      case BuildSettingId::ModelName: StoreAscii(Settings->ModelName, value, entry.Size); break;
      case BuildSettingId::VersionPart1: StoreAscii(Settings->VersionPart1, value, entry.Size); break;
      case BuildSettingId::VersionPart2: StoreAscii(Settings->VersionPart2, value, entry.Size); break;
      case BuildSettingId::BuildDate: StoreAscii(Settings->BuildDate, value, entry.Size); break;
      case BuildSettingId::UpdateServerHost1: StoreAscii(Settings->UpdateServerHost1, value, entry.Size); break;
      case BuildSettingId::UpdateServerHost2: StoreAscii(Settings->UpdateServerHost2, value, entry.Size); break;
      case BuildSettingId::PublicResolver:
        if (entry.Size == sizeof(EFI_IPv4_ADDRESS)) std::memcpy(&Settings->PublicResolver, value, entry.Size);
        break;
      case BuildSettingId::TcpReceiveIdleLimit: StoreLimit(&Settings->TcpReceiveIdleLimitMs, value, entry.Size); break;
      case BuildSettingId::TcpCloseLimit: StoreLimit(&Settings->TcpCloseLimitMs, value, entry.Size); break;
      case BuildSettingId::PppPhaseLimit: StoreLimit(&Settings->PppPhaseLimitMs, value, entry.Size); break;
      default: break;  // a setting of another subsystem or a later build
    }
  }
  return TRUE;
}

const UpdateBuildSettings &GetUpdateBuildSettings() {
  if (!gUpdate.SettingsRead) {
    gUpdate.Settings = DefaultUpdateBuildSettings();
    ReadOwnSettings(&gUpdate.Settings);
    // Set even when no section was found, so the defaults are kept and the volume is not searched
    // again.
    gUpdate.SettingsRead = TRUE;
  }
  return gUpdate.Settings;
}

VOID SetUpdateBuildSettings(const UpdateBuildSettings &Settings) {
  // References handed out by GetUpdateBuildSettings name this same record, so their holders see
  // the new values.
  gUpdate.Settings = Settings;
  gUpdate.SettingsRead = TRUE;
}

}  // namespace vexo
