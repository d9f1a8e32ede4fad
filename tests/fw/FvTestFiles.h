// Volume contents shared by the firmware-volume suites.
#pragma once

#include "fwbuild/fv/FvWriter.h"
#include "fwbuild/fv/SectionWriter.h"

#include <string>

namespace vexo::fwtest {

using fwbuild::Bytes;

// The file names differ in their first field alone. The first four are listed in the order
// TestVolume adds them, which is also the order the enumeration tests expect; kInnerFile exists
// just in the inner volume.
inline constexpr EFI_GUID kDriverFile = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kNestedFile = {0x22222222, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kAlignedFile = {0x33333333, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kFvImageFile = {0x44444444, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kInnerFile = {0x55555555, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kSubType = {0xFE612B72, 0x203C, 0x47B1, {0x85, 0x60, 0xA6, 0x6D, 0x94, 0x6E, 0xB3, 0x71}};
inline constexpr EFI_GUID kVolumeName = {0x66666666, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// Copies the characters without a terminating NUL, so sizes equal the visible length.
inline Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Sections in a run start on 4-byte boundaries, so they are joined through AppendSection instead
// of by plain concatenation.
inline Bytes Run(std::initializer_list<Bytes> sections) {
  Bytes run;
  for (const Bytes &s : sections) fwbuild::AppendSection(run, s);
  return run;
}

// Raw sections "r0" and "r1" in an LZMA compression section, then a GUID-defined LZMA section
// holding raw "r2", a freeform section and a compression section (not compressed) with raw "r3".
inline Bytes NestedSections() {
  Bytes inner = *fwbuild::MakeCompressionSection(Run({fwbuild::MakeRawSection(Text("r3"))}), fwbuild::Compression::None);
  Bytes guided = *fwbuild::MakeLzmaGuidedSection(
      Run({fwbuild::MakeRawSection(Text("r2")), fwbuild::MakeFreeformSection(kSubType, Text("setup-data")), inner}));
  Bytes compressed = *fwbuild::MakeCompressionSection(
      Run({fwbuild::MakeRawSection(Text("r0")), fwbuild::MakeRawSection(Text("r1"))}), fwbuild::Compression::Lzma);
  // This order fixes the instance numbers: a depth-first search meets r0 and r1 here, then r2 and
  // r3. Swapping the two would break the tests that look sections up by index.
  return Run({compressed, guided});
}

// No name is set, and tests use that to see how an unnamed volume is parsed and identified.
inline Bytes InnerVolume(bool erasePolarity) {
  fwbuild::FvOptions options;
  options.erasePolarity = erasePolarity;
  fwbuild::FvBuilder fv(options);
  fv.AddFile({kInnerFile, EFI_FV_FILETYPE_FREEFORM, Run({fwbuild::MakeRawSection(Text("inner"))})});
  return *fv.Build();
}

inline Bytes TestVolume(bool erasePolarity, const Bytes &driverImage = Text("not-a-pe")) {
  fwbuild::FvOptions options;
  options.erasePolarity = erasePolarity;
  options.fvName = kVolumeName;
  fwbuild::FvBuilder fv(options);
  // The trailing values are the alignment, 1 for none, and a request for a checksum over the file
  // data, which the round-trip test verifies. The default driver image is plain text, so a test
  // that wants to run the driver must pass a real image.
  fv.AddFile({kDriverFile, EFI_FV_FILETYPE_DRIVER,
              Run({fwbuild::MakePe32Section(driverImage), fwbuild::MakeUserInterfaceSection(u"Vexo")}), 1, true});
  fv.AddFile({kNestedFile, EFI_FV_FILETYPE_FREEFORM, NestedSections()});
  fv.AddFile({kAlignedFile, EFI_FV_FILETYPE_RAW, Text("aligned payload"), 4096});
  fv.AddFile({kFvImageFile, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
              Run({fwbuild::MakeFvImageSection(InnerVolume(erasePolarity))})});
  return *fv.Build();
}

}  // namespace vexo::fwtest
