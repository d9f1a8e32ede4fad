/*
 * Brings the Boot#### variables and "BootOrder" in line with the media attached now. It first
 * reads the existing options and the order into memory, then walks the volumes, keeping, renaming
 * or creating one option for each that has a loader. The numbers confirmed on that walk decide
 * which tagged options are deleted afterwards. The order is edited in memory throughout and
 * written back last, and only if it changed.
 */
#include "MediaBootOptions.h"

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "BoardMedia.h"
#include "boot/options/LoadOptionParser.h"
#include "lib/DevicePathLib.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "loader/BootMedia.h"
#include "loader/OsLoaderImages.h"

namespace vexo::sim {
namespace {

constexpr UINTN kMaxOptions = 0x1000;  // Boot0000-Boot0FFF are looked at
constexpr const char16_t *kRemovableLoaderFile = u"\\EFI\\BOOT\\BOOTX64.EFI";

// The size goes in as the buffer's capacity and comes back as the data's length, which the final
// resize applies.
std::optional<std::vector<UINT8>> ReadGlobal(EFI_RUNTIME_SERVICES *rt, const std::u16string &name) {
  std::vector<UINT8> data(8192);
  UINTN size = data.size();
  if (EFI_ERROR(rt->GetVariable(const_cast<CHAR16 *>(name.c_str()), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                                nullptr, &size, data.data()))) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

// A missing variable gives an empty order, and the division drops an odd trailing byte: 5 bytes
// give two entries.
std::vector<UINT16> ReadBootOrder(EFI_RUNTIME_SERVICES *rt) {
  std::vector<UINT16> order;
  if (auto data = ReadGlobal(rt, u"BootOrder")) {
    order.resize(data->size() / sizeof(UINT16));
    std::memcpy(order.data(), data->data(), order.size() * sizeof(UINT16));
  }
  return order;
}

// The size is compared first, so memcmp can't read past shorter optional data.
bool Tagged(const BootOptionRecord &option) {
  return option.OptionalData.size() == sizeof(EFI_GUID) &&
         std::memcmp(option.OptionalData.data(), &kMediaOptionTag, sizeof(EFI_GUID)) == 0;
}

struct Existing {
  UINT16 number;
  BootOptionRecord record;
};

}  // namespace

EFI_STATUS RefreshMediaBootOptions(EFI_BOOT_SERVICES *bs, EFI_RUNTIME_SERVICES *rt,
                                   const std::vector<MediaVolume> &volumes) {
  std::vector<Existing> existing;
  std::vector<bool> used(kMaxOptions, false);
  for (UINT16 n = 0; n < kMaxOptions; ++n) {
    auto data = ReadGlobal(rt, host::BootOptionName(n));
    if (!data) continue;
    // Set before parsing, so a variable that doesn't parse still holds its number and is not
    // overwritten by a new option.
    used[n] = true;
    BootOptionRecord record;
    if (!EFI_ERROR(ParseLoadOption(data->data(), data->size(), &record))) existing.push_back({n, std::move(record)});
  }
  std::vector<UINT16> order = ReadBootOrder(rt);
  const std::vector<UINT16> orderBefore = order;
  const fwbuild::Bytes tag(reinterpret_cast<const UINT8 *>(&kMediaOptionTag),
                           reinterpret_cast<const UINT8 *>(&kMediaOptionTag) + sizeof(EFI_GUID));

  std::vector<UINT16> kept;
  for (const MediaVolume &volume : volumes) {
    std::error_code ec;
    // With the error code, a folder that can't be read counts as having no loader instead of
    // throwing. A volume skipped here adds nothing to kept, so a tagged option left from an
    // earlier boot is deleted below.
    if (!std::filesystem::is_regular_file(std::filesystem::path(volume.folder) / kRemovableLoaderPath, ec)) continue;
    const fwbuild::Bytes base = host::HandleDevicePath(bs, volume.partition);
    if (base.empty()) continue;
    const fwbuild::Bytes file = fwbuild::DevicePathBuilder().FilePath(kRemovableLoaderFile).Build();
    const std::vector<UINT8> path = AppendDevicePathNode(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(base.data()),
                                                         reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(file.data()));
    const std::u16string description = u"UEFI: " + volume.name;
    // The option already written for this path is refreshed; a user's own option for the
    // same path is left as it is and no second one is made.
    std::optional<UINT16> number;
    bool own = false, current = false;
    for (const Existing &e : existing) {
      // The whole device path has to match; the lowest-numbered option wins, since the scan went
      // upwards.
      if (e.record.DevicePath == path) {
        number = e.number;
        own = Tagged(e.record);
        current = e.record.Description == description;
        break;
      }
    }
    if (number && !own) continue;
    // An up-to-date option is not rewritten, but it is appended to the order again if it was taken
    // out.
    if (number && current) {
      kept.push_back(*number);
      if (std::find(order.begin(), order.end(), *number) == order.end()) order.push_back(*number);
      continue;
    }
    if (!number) {
      // The lowest free number is taken: with 0000, 0001 and 0003 in use, the new option becomes
      // Boot0002.
      for (UINT16 n = 0; n < kMaxOptions && !number; ++n) {
        if (!used[n]) number = n;
      }
      if (!number) return EFI_OUT_OF_RESOURCES;
      used[*number] = true;
    }
    // A renamed device reuses its number here, so its place in the order stays.
    EFI_STATUS status = host::WriteBootOption(rt, *number, LOAD_OPTION_ACTIVE, description, path, tag);
    if (EFI_ERROR(status)) return status;
    kept.push_back(*number);
    if (std::find(order.begin(), order.end(), *number) == order.end()) order.push_back(*number);
  }
  // Options made for media that are gone now.
  for (const Existing &e : existing) {
    if (!Tagged(e.record) || std::find(kept.begin(), kept.end(), e.number) != kept.end()) continue;
    // Zero attributes and zero size delete a UEFI variable.
    rt->SetVariable(const_cast<CHAR16 *>(host::BootOptionName(e.number).c_str()),
                    const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), 0, 0, nullptr);
    order.erase(std::remove(order.begin(), order.end(), e.number), order.end());
  }
  return order == orderBefore ? EFI_SUCCESS : host::WriteBootOrder(rt, order);
}

}  // namespace vexo::sim
