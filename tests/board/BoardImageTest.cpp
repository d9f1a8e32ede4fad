// The board image as the firmware and the driver see it: its volume and files, the driver's
// setup data read through FV2 from its own file, and the string packages it carries.
#include <cstring>

#include "BoardWorld.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/BoardVariables.h"
#include "engine/forms/SetupDataFormat.h"
#include "engine/forms/SetupDataLoader.h"
#include "lib/Utf16.h"
#include "fwbuild/hii/StringPackage.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "platform/host/fv/FvParser.h"
#include "platform/host/fv/HostEntryRegistry.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/HiiPackage.h>

namespace vexo::test {
namespace {

using namespace board;

// Parses the image bytes directly, without a platform, so a failure here lies in the image or the
// parser and not in the protocols.
TEST(BoardImage, VolumeHoldsEveryFileTheFrontEndReadsByName) {
  const std::vector<UINT8> image = BoardImageBytes();
  host::FvView fv;
  ASSERT_EQ(host::ParseFirmwareVolume(image, &fv), EFI_SUCCESS);
  ASSERT_TRUE(fv.name.has_value());
  EXPECT_TRUE(*fv.name == kBoardFvName);
  struct Expect {
    EFI_GUID name;
    EFI_FV_FILETYPE type;
  };
  const Expect files[] = {
      {kFrontEndFileGuid, EFI_FV_FILETYPE_DRIVER},     {kBoardSetupDriverFileGuid, EFI_FV_FILETYPE_DRIVER},
      {kShellFileGuid, EFI_FV_FILETYPE_APPLICATION},   {kGuiFontGuids[0], EFI_FV_FILETYPE_FREEFORM},
      {kGuiFontGuids[1], EFI_FV_FILETYPE_FREEFORM},    {kGuiFontGuids[2], EFI_FV_FILETYPE_FREEFORM},
      {kFullScreenLogoGuid, EFI_FV_FILETYPE_FREEFORM}, {kTextScreenLogoGuid, EFI_FV_FILETYPE_FREEFORM},
      {kLargeScreenLogoGuid, EFI_FV_FILETYPE_FREEFORM},
  };
  for (const Expect &e : files) {
    host::FfsFileView file;
    // Asserted because the type of a file that was not found would mean nothing.
    ASSERT_EQ(host::FindFfsFile(fv, e.name, &file), EFI_SUCCESS);
    EXPECT_EQ(file.type, e.type);
  }
}

class BoardImageOnPlatform : public BoardWorld {
 protected:
  // Reads one raw section through the volume protocol; instance counts the raw sections within the
  // file, from 0.
  std::vector<UINT8> ReadRaw(const EFI_GUID &file, UINTN instance = 0) {
    auto *volume = Locate<EFI_FIRMWARE_VOLUME2_PROTOCOL>(EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID);
    // A null buffer makes ReadSection allocate one from pool, which is copied and freed below.
    VOID *buffer = nullptr;
    UINTN size = 0;
    UINT32 auth = 0;
    EXPECT_EQ(volume->ReadSection(volume, &file, EFI_SECTION_RAW, instance, &buffer, &size, &auth), EFI_SUCCESS);
    std::vector<UINT8> out((UINT8 *)buffer, (UINT8 *)buffer + size);
    bs()->FreePool(buffer);
    return out;
  }
};

TEST_F(BoardImageOnPlatform, LogosAndFontsAreServedAsRawSections) {
  // Bitmaps begin with "BM"; one logo is checked for the first letter and the other for the
  // second.
  EXPECT_EQ(ReadRaw(kFullScreenLogoGuid)[0], 'B');
  EXPECT_EQ(ReadRaw(kTextScreenLogoGuid)[1], 'M');
  const std::vector<UINT8> jpeg = ReadRaw(kLargeScreenLogoGuid);
  ASSERT_GE(jpeg.size(), 2u);
  // FF D8 is the JPEG start-of-image marker.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  for (const EFI_GUID &font : kGuiFontGuids) {
    const std::vector<UINT8> ttf = ReadRaw(font);
    ASSERT_GE(ttf.size(), 4u);
    // Compared by length, because the tag starts with a zero byte that would end a string compare
    // at once.
    EXPECT_EQ(std::memcmp(ttf.data(), "\0\1\0\0", 4), 0);  // TrueType outlines
  }
}

// Gives the loader an entry point to resolve when the real front end has not been registered.
EFI_STATUS EFIAPI NotStarted(EFI_HANDLE, EFI_SYSTEM_TABLE *) { return EFI_SUCCESS; }

TEST_F(BoardImageOnPlatform, DriverLoadsItsSetupDataThroughItsLoadedImage) {
  // The image is only loaded; its entry point is never called here.
  if (host::FindHostEntryPoint(kFrontEndEntryName) == nullptr) host::RegisterHostEntryPoint(kFrontEndEntryName, NotStarted);
  EFI_HANDLE image = nullptr;
  ASSERT_EQ(LoadFrontEnd(platform(), fv, &image), EFI_SUCCESS);
  // Gets only the boot services and the image handle, so the loader has to work out from the
  // handle which file to read.
  ASSERT_EQ(LoadSetupDataFrom(bs(), image), EFI_SUCCESS);
  ASSERT_NE(gForms.SetupData, nullptr);
  SetupDataHeader header;
  // Records are copied out of the blob, not cast, since its offsets need not be aligned.
  std::memcpy(&header, gForms.SetupData, sizeof(header));
  EXPECT_TRUE(header.RootFormSetGuid == kRootFormSetGuid);
  UINT32 pageCount = 0;
  std::memcpy(&pageCount, gForms.SetupData + header.PageListOffset, 4);
  EXPECT_GE(pageCount, 18u);  // the root page and every form of the board
  // Variable records in variable-index order, offsets from the list start.
  const UINT8 *list = gForms.SetupData + header.VariableListOffset;
  UINT32 variableCount = 0;
  std::memcpy(&variableCount, list, 4);
  // The list may hold more variables than the board's table, but the sampled indexes must match
  // it.
  ASSERT_GE(variableCount, kBoardVariables.size());
  for (UINT32 index : {0u, 5u, 7u, 23u}) {
    UINT32 offset = 0;
    // The list is a 4-byte count, then one 4-byte offset per variable: index 5 has its offset at
    // byte 4 + 4 * 5 = 24.
    std::memcpy(&offset, list + 4 + 4 * index, 4);
    SetupVariable record;
    std::memcpy(&record, list + offset, sizeof(record));
    EXPECT_TRUE(record.VariableGuid == kBoardVariables[index].guid) << index;
    EXPECT_EQ(Utf16ToUtf8(record.Name), kBoardVariables[index].name);
  }
  // Freed while this platform's boot services still exist. gForms is global, so both pointers are
  // cleared to keep a later test from using the released data.
  bs()->FreePool(gForms.Section);
  gForms.Section = nullptr;
  gForms.SetupData = nullptr;
}

TEST_F(BoardImageOnPlatform, FrontEndStringsComeInNineLanguagesWithFallBacks) {
  const std::vector<UINT8> list = ReadRaw(kFrontEndFileGuid, kFrontEndPackageListSection);
  ASSERT_GE(list.size(), sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  std::vector<hii::StringPackage> packages;
  // Walks the packages by their own lengths, which include the package header, and stops when no
  // full header fits.
  for (UINTN at = sizeof(EFI_HII_PACKAGE_LIST_HEADER); at + sizeof(EFI_HII_PACKAGE_HEADER) <= list.size();) {
    EFI_HII_PACKAGE_HEADER head;
    std::memcpy(&head, &list[at], sizeof(head));
    const UINT32 length = HiiPackageLength(&list[at]);
    // A length below the header size could stall the walk, and one past the end would read outside
    // the list. Both end it, and a string package lost that way shows in the count below.
    if (length < sizeof(head) || at + length > list.size() || head.Type == EFI_HII_PACKAGE_END) break;
    if (head.Type == EFI_HII_PACKAGE_STRINGS) {
      packages.emplace_back();
      ASSERT_EQ(hii::DecodeStringPackage(&list[at], length, &packages.back()), EFI_SUCCESS);
    }
    at += length;
  }
  ASSERT_EQ(packages.size(), fwbuild::kSetupLanguages.size());
  for (UINTN i = 0; i < packages.size(); ++i) {
    EXPECT_EQ(packages[i].language, fwbuild::kSetupLanguages[i]);
    // nextId is one past the last id, so each language must span the same id range even where it
    // leaves texts out.
    EXPECT_EQ(packages[i].nextId, kLastDriverStringId + 1);
  }
  ASSERT_NE(packages[0].Find(195), nullptr);
  EXPECT_EQ(packages[0].Find(195)->text, u"Search(F9)");
  ASSERT_NE(packages[1].Find(195), nullptr);
  EXPECT_EQ(packages[1].Find(195)->text, u"Rechercher(F9)");
  EXPECT_EQ(packages[0].Find(416)->text, u"Please ensure that USB flash drive with available \r\nspace is plugged in, and try again.");
  // Texts outside the visible page texts stay en-US only.
  ASSERT_NE(packages[0].Find(569), nullptr);
  // The French package has no entry for this id, not an empty text, which is what lets a lookup
  // fall back to English.
  EXPECT_EQ(packages[1].Find(569), nullptr);
}

}  // namespace
}  // namespace vexo::test
