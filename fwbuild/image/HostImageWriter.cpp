/*
 * Lays out a minimal PE32+ file with one data section that holds an entry name and its NUL. Sizes
 * are worked out first because the headers need them, then headers, padding and name are appended
 * in file order, and the checksum is stored last.
 */
#include "fwbuild/image/HostImageWriter.h"

#include "platform/host/fv/AuthenticodeHash.h"
#include "platform/host/fv/HostImageFormat.h"

#include <cstddef>

namespace vexo::fwbuild {
namespace {

constexpr UINT32 kFileAlignment = 0x200;
constexpr UINT32 kSectionAlignment = 0x1000;
constexpr UINT32 kNtHeadersOffset = sizeof(EFI_IMAGE_DOS_HEADER);
constexpr UINT64 kImageBase = 0x10000000;
constexpr UINT64 kStackReserve = 0x100000, kStackCommit = 0x1000;
constexpr UINT16 kDllNxCompatible = 0x0100;

}  // namespace

std::optional<Bytes> BuildHostImage(std::string_view entryName, HostImageKind kind) {
  // The name is stored up to a NUL, so one inside it would cut it short for a reader.
  if (entryName.empty() || entryName.size() > kHostEntryNameMax || entryName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // The headers take 64 + 264 + 40 = 368 bytes, which rounds up to 0x200. An 11-byte name makes
  // markerSize 12 and rawSize 0x200, for a file of 0x400 bytes.
  const UINT32 headersEnd = kNtHeadersOffset + sizeof(EFI_IMAGE_NT_HEADERS64) + sizeof(EFI_IMAGE_SECTION_HEADER);
  const UINT32 sizeOfHeaders = (UINT32)AlignUp(headersEnd, kFileAlignment);
  const UINT32 markerSize = (UINT32)entryName.size() + 1;
  const UINT32 rawSize = (UINT32)AlignUp(markerSize, kFileAlignment);

  EFI_IMAGE_DOS_HEADER dos{};
  dos.e_magic = EFI_IMAGE_DOS_SIGNATURE;
  dos.e_lfanew = kNtHeadersOffset;

  EFI_IMAGE_NT_HEADERS64 nt{};
  nt.Signature = EFI_IMAGE_NT_SIGNATURE;
  nt.FileHeader.Machine = IMAGE_FILE_MACHINE_X64;
  nt.FileHeader.NumberOfSections = 1;
  nt.FileHeader.SizeOfOptionalHeader = sizeof(EFI_IMAGE_OPTIONAL_HEADER64);
  nt.FileHeader.Characteristics = EFI_IMAGE_FILE_EXECUTABLE_IMAGE | EFI_IMAGE_FILE_LARGE_ADDRESS_AWARE;
  EFI_IMAGE_OPTIONAL_HEADER64 &opt = nt.OptionalHeader;
  opt.Magic = EFI_IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  opt.MajorLinkerVersion = 2;
  opt.SizeOfInitializedData = rawSize;
  opt.AddressOfEntryPoint = 0;  // host images run the registered entry, never bytes of the file
  opt.BaseOfCode = kSectionAlignment;
  opt.ImageBase = kImageBase;
  opt.SectionAlignment = kSectionAlignment;
  opt.FileAlignment = kFileAlignment;
  // The headers take the first 0x1000 bytes in memory and the section starts after them, so a
  // short name gives 0x2000.
  opt.SizeOfImage = kSectionAlignment + (UINT32)AlignUp(markerSize, kSectionAlignment);
  opt.SizeOfHeaders = sizeOfHeaders;
  // The enum values are the PE subsystem numbers themselves, so a cast is enough.
  opt.Subsystem = (UINT16)kind;
  opt.DllCharacteristics = kDllNxCompatible;
  opt.SizeOfStackReserve = kStackReserve;
  opt.SizeOfStackCommit = kStackCommit;
  opt.SizeOfHeapReserve = kStackReserve;
  opt.SizeOfHeapCommit = kStackCommit;
  opt.NumberOfRvaAndSizes = EFI_IMAGE_NUMBER_OF_DIRECTORY_ENTRIES;

  EFI_IMAGE_SECTION_HEADER section{};
  std::memcpy(section.Name, kHostImageMarkerSection, sizeof(section.Name));
  // The exact size goes here, while SizeOfRawData holds the padded size in the file.
  section.VirtualSize = markerSize;
  section.VirtualAddress = kSectionAlignment;
  section.SizeOfRawData = rawSize;
  section.PointerToRawData = sizeOfHeaders;
  section.Characteristics = EFI_IMAGE_SCN_CNT_INITIALIZED_DATA | EFI_IMAGE_SCN_MEM_READ;

  Bytes out;
  AppendValue(out, dos);
  AppendValue(out, nt);
  AppendValue(out, section);
  // Pads up to the offset that PointerToRawData names, so the section data starts right there.
  out.resize(sizeOfHeaders, 0);
  out.insert(out.end(), entryName.begin(), entryName.end());
  // The zero fill also supplies the name's NUL, since rawSize is at least one byte longer than the
  // name.
  out.resize(sizeOfHeaders + rawSize, 0);
  const UINT32 checkSumOffset = kNtHeadersOffset + offsetof(EFI_IMAGE_NT_HEADERS64, OptionalHeader.CheckSum);
  // The checksum covers the whole file, so any change to the bytes after this would make it wrong.
  StoreValue(out, checkSumOffset, host::PeChecksum(out, checkSumOffset));
  return out;
}

}  // namespace vexo::fwbuild
