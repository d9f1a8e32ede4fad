/*
 * Gathers PNG blobs under unique ids and then serialises them. Build first computes the total
 * size, then writes the table with predicted offsets, then the blobs. Both passes must round in
 * the same way, or the table would point at the wrong bytes.
 */
#include "fwbuild/image/ResourcePackageWriter.h"

namespace vexo::fwbuild {
namespace {

constexpr UINT8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool ResourcePackageBuilder::AddPng(UINT16 id, Bytes png) {
  // The length test comes first so that memcmp does not read past a short blob.
  if (png.size() < sizeof(kPngSignature) || std::memcmp(png.data(), kPngSignature, sizeof(kPngSignature)) != 0) {
    return false;
  }
  if (entries_.size() >= RESOURCE_PACKAGE_MAX_ENTRIES) return false;
  for (const Entry &e : entries_) {
    if (e.id == id) return false;
  }
  entries_.push_back({id, std::move(png)});
  return true;
}

std::optional<Bytes> ResourcePackageBuilder::Build() const {
  const UINT64 tableEnd = sizeof(RESOURCE_PACKAGE_HEADER) + entries_.size() * sizeof(RESOURCE_PACKAGE_ENTRY);
  UINT64 total = AlignUp(tableEnd, 8);
  // Every blob starts on an 8-byte boundary: one of 13 bytes at offset 64 ends at 77, so the next
  // starts at 80.
  for (const Entry &e : entries_) total = AlignUp(total + e.blob.size(), 8);
  if (total > 0xFFFFFFFFull) return std::nullopt;

  Bytes out;
  const RESOURCE_PACKAGE_HEADER header{RESOURCE_PACKAGE_SIGNATURE, RESOURCE_PACKAGE_VERSION, (UINT16)entries_.size(),
                                       (UINT32)total, 0};
  AppendValue(out, header);
  UINT64 offset = AlignUp(tableEnd, 8);
  for (const Entry &e : entries_) {
    AppendValue(out, RESOURCE_PACKAGE_ENTRY{e.id, RESOURCE_KIND_PNG, (UINT32)offset, (UINT32)e.blob.size()});
    offset = AlignUp(offset + e.blob.size(), 8);
  }
  for (const Entry &e : entries_) {
    // Repeats the rounding used for the table offsets above.
    PadTo(out, 8);
    Append(out, e.blob);
  }
  PadTo(out, 8);
  return out;
}

}  // namespace vexo::fwbuild
