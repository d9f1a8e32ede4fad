/*
 * Collects settings as pairs of id and value bytes, then writes a header with the entry count,
 * followed by each entry's id, size and value in call order. Repeated ids are all kept.
 */
#include "fwbuild/image/BuildSettingsWriter.h"

namespace vexo::fwbuild {

BuildSettingsBuilder &BuildSettingsBuilder::Ascii(BuildSettingId id, std::string_view text) {
  entries_.push_back({id, Bytes(text.begin(), text.end())});
  return *this;
}

BuildSettingsBuilder &BuildSettingsBuilder::Wide(BuildSettingId id, std::u16string_view text) {
  // Two bytes per character and no NUL, since the entry's size marks the end: "abc" takes 6 bytes.
  Bytes value;
  for (char16_t c : text) AppendValue(value, (UINT16)c);
  entries_.push_back({id, std::move(value)});
  return *this;
}

BuildSettingsBuilder &BuildSettingsBuilder::Raw(BuildSettingId id, const Bytes &value) {
  entries_.push_back({id, value});
  return *this;
}

BuildSettingsBuilder &BuildSettingsBuilder::Uint32(BuildSettingId id, UINT32 value) {
  Bytes bytes;
  AppendValue(bytes, value);
  entries_.push_back({id, std::move(bytes)});
  return *this;
}

std::optional<Bytes> BuildSettingsBuilder::Build() const {
  // The count and the sizes are stored in 16 bits, so a larger one would be cut and no longer
  // match the data.
  if (entries_.size() > 0xFFFF) return std::nullopt;
  Bytes out;
  AppendValue(out, BuildSettingsHeader{kBuildSettingsSignature, kBuildSettingsVersion, (UINT16)entries_.size()});
  for (const Entry &e : entries_) {
    if (e.value.size() > 0xFFFF) return std::nullopt;
    AppendValue(out, BuildSettingEntry{(UINT16)e.id, (UINT16)e.value.size()});
    Append(out, e.value);
  }
  return out;
}

}  // namespace vexo::fwbuild
