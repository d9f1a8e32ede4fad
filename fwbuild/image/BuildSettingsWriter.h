// Writer of the driver's build-settings record (the payload of its freeform settings section).
#pragma once

#include "fwbuild/fv/Bytes.h"
#include "update/settings/BuildSettingsFormat.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vexo::fwbuild {

class BuildSettingsBuilder {
 public:
  BuildSettingsBuilder &Ascii(BuildSettingId id, std::string_view text);
  BuildSettingsBuilder &Wide(BuildSettingId id, std::u16string_view text);
  // A value stored as its bytes (an address, a UINT32 limit).
  BuildSettingsBuilder &Raw(BuildSettingId id, const Bytes &value);
  BuildSettingsBuilder &Uint32(BuildSettingId id, UINT32 value);
  // Nullopt when a value is longer than 0xFFFF bytes or there are more than 0xFFFF entries.
  std::optional<Bytes> Build() const;

 private:
  struct Entry {
    BuildSettingId id;
    Bytes value;
  };
  std::vector<Entry> entries_;
};

}  // namespace vexo::fwbuild
