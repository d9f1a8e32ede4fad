/*
 * Lays out a contiguous hand-off block list in memory and passes its address to a publish
 * callback. The two Add methods just record what is wanted in extras_ and capsules_; Rebuild then
 * regenerates the whole list from those records, in the order they were added. An address taken
 * from Start() may therefore be stale after the next addition.
 */
#include "HobList.h"

#include <cstring>

namespace vexo::host {
namespace {

// Rounds up to a multiple of 8: 29 becomes 36 & ~7 = 32, while 32 stays 32.
constexpr UINTN Align8(UINTN n) { return (n + 7) & ~(UINTN)7; }
// Largest GUID HOB payload: the HOB length field is 16 bits.
constexpr UINTN kMaxGuidHobData = 0xFFF8 - sizeof(EFI_HOB_GUID_TYPE);

}  // namespace

HobList::HobList(EFI_BOOT_MODE bootMode, std::function<void(VOID *)> publish)
    : bootMode_(bootMode), publish_(std::move(publish)) {
  Rebuild();
}

void HobList::AddGuidHob(const EFI_GUID &name, std::span<const UINT8> data) {
  // A longer payload is cut to its first kMaxGuidHobData bytes, which keeps the rounded length at
  // or below 0xFFF8, so Rebuild's cast to UINT16 loses nothing.
  size_t size = data.size() < kMaxGuidHobData ? data.size() : kMaxGuidHobData;
  extras_.push_back(Extra{EFI_HOB_TYPE_GUID_EXTENSION, name, std::vector<UINT8>(data.begin(), data.begin() + (std::ptrdiff_t)size), 0});
  Rebuild();
}

void HobList::AddCapsuleHob(std::span<const UINT8> capsule) {
  // Each image sits in its own heap vector, so its address holds when capsules_ grows; the HOB
  // stores that raw address.
  capsules_.push_back(std::make_unique<std::vector<UINT8>>(capsule.begin(), capsule.end()));
  extras_.push_back(Extra{EFI_HOB_TYPE_UEFI_CAPSULE, {}, {}, capsules_.size() - 1});
  Rebuild();
}

void HobList::Rebuild() {
  // This sum must use the same lengths as the writing loop below, or the cursor would not end
  // exactly at base + total.
  UINTN total = sizeof(EFI_HOB_HANDOFF_INFO_TABLE) + sizeof(EFI_HOB_GENERIC_HEADER);
  for (const auto &extra : extras_) {
    total += extra.type == EFI_HOB_TYPE_GUID_EXTENSION ? Align8(sizeof(EFI_HOB_GUID_TYPE) + extra.data.size())
                                                       : sizeof(EFI_HOB_UEFI_CAPSULE);
  }
  // The zero fill also provides the padding after GUID payloads. The storage may move here, so the
  // address is published again after each rebuild.
  list_.assign(total / 8, 0);
  size_ = total;
  auto *base = reinterpret_cast<UINT8 *>(list_.data());
  UINT8 *cursor = base;

  auto *phit = reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE *>(cursor);
  phit->Header = {EFI_HOB_TYPE_HANDOFF, sizeof(EFI_HOB_HANDOFF_INFO_TABLE), 0};
  phit->Version = 0x0009;
  phit->BootMode = bootMode_;
  cursor += sizeof(EFI_HOB_HANDOFF_INFO_TABLE);

  for (const auto &extra : extras_) {
    if (extra.type == EFI_HOB_TYPE_GUID_EXTENSION) {
      UINTN length = Align8(sizeof(EFI_HOB_GUID_TYPE) + extra.data.size());
      auto *hob = reinterpret_cast<EFI_HOB_GUID_TYPE *>(cursor);
      hob->Header = {EFI_HOB_TYPE_GUID_EXTENSION, (UINT16)length, 0};
      hob->Name = extra.name;
      if (!extra.data.empty()) {
        std::memcpy(cursor + sizeof(EFI_HOB_GUID_TYPE), extra.data.data(), extra.data.size());
      }
      cursor += length;
    } else {
      auto *hob = reinterpret_cast<EFI_HOB_UEFI_CAPSULE *>(cursor);
      const auto &image = *capsules_[extra.capsuleIndex];
      hob->Header = {EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE), 0};
      hob->BaseAddress = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(image.data());
      hob->Length = image.size();
      cursor += sizeof(EFI_HOB_UEFI_CAPSULE);
    }
  }
  auto *end = reinterpret_cast<EFI_HOB_GENERIC_HEADER *>(cursor);
  *end = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
  // The end address is known only after the walk, so the PHIT is completed last. Equal bottom and
  // top describe an empty free range.
  phit->EfiEndOfHobList = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(end);
  phit->EfiMemoryBottom = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(base);
  phit->EfiMemoryTop = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(base + total);
  phit->EfiFreeMemoryBottom = phit->EfiMemoryTop;
  phit->EfiFreeMemoryTop = phit->EfiMemoryTop;
  if (publish_) {
    publish_(list_.data());
  }
}

}  // namespace vexo::host
