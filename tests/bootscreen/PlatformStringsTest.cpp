/*
 * Tests how the board's version record is written into the version line of the driver's HII
 * strings. The fixture registers a package list with that line in two languages; a test then
 * installs a record provider, calls ApplyPlatformStrings and reads the line back through Line. A
 * line too short for the fields, a short record or a failing provider must leave the text as it
 * was.
 */
#include <gtest/gtest.h>

#include <uefi/HiiDatabase.h>

#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "board/driver/VersionRecordProvider.h"
#include "boot/screen/PlatformStrings.h"
#include "boot/screen/PlatformVersionRecord.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "hii/HiiHost.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kListGuid = {0x5b0c2e61, 0x44d8, 0x4a3b, {0x8f, 0x27, 0x19, 0xc3, 0x6a, 0x50, 0xe2, 0x0d}};
// The version takes characters 8 to 16 and the year 33 to 36, so a line needs at least 37
// characters; this one has 42.
constexpr char16_t kLongLine[] = u"Version 0.00.0000. Copyright (C) 0000 Vexo";
constexpr char16_t kShortLine[] = u"Version 0.00.0000. (C) 0000";  // ends before character 36

// The driver's own package list with the version line (id 4) long in en-US and short in
// fr-FR, and the engine's language list naming both.
class PlatformStrings : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    ASSERT_EQ(host::InstallHii(platform()), EFI_SUCCESS);
    RunLibraryConstructors(nullptr, st());
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    fwbuild::StringPackageBuilder strings({"en-US", "fr-FR"});
    // Takes ids 1 to 3, so that the next string added gets id 4, the one Line reads.
    strings.ReserveThrough(3);
    const EFI_STRING_ID id = strings.Add(kLongLine);
    ASSERT_EQ(id, 4);
    strings.Set(id, "fr-FR", kShortLine);
    list = fwbuild::PackageListBuilder(kListGuid).Add(strings.Packages()).Build();
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(gStartup.HiiDatabase->NewPackageList(gStartup.HiiDatabase,
                                                   (EFI_HII_PACKAGE_LIST_HEADER *)list.data(), nullptr, &handle),
              EFI_SUCCESS);
    gStartup.OwnHiiHandle = handle;
    gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}, {"fr-FR", u"fr-FR", u"Francais", 0}};
  }

  std::u16string Line(const char16_t *language) {
    CHAR16 *text = GetHiiString((EFI_HII_HANDLE)gStartup.OwnHiiHandle, 4, language);
    // A string that can't be fetched reads as empty, so a comparison fails instead of
    // dereferencing null.
    std::u16string copy = text != nullptr ? text : u"";
    FreeAndClear(&text);
    return copy;
  }

  std::vector<UINT8> list;
};

TEST_F(PlatformStrings, VersionLineTakesTheBoardRecordWhereItIsLongEnough) {
  ASSERT_EQ(board::InstallVersionRecordProvider(platform()), EFI_SUCCESS);
  ApplyPlatformStrings();
  EXPECT_EQ(Line(u"en-US"), u"Version 1.00.0042. Copyright (C) 2026 Vexo");
  EXPECT_EQ(Line(u"fr-FR"), kShortLine);
}

// A provider whose version record is shorter than the fields the line takes.
EFI_STATUS EFIAPI ShortRecord(UINTN, VOID **Record, UINT8 *Length) {
  // Static, because the caller reads the record through the returned pointer after this function
  // has ended. Its length is 9, without the terminator.
  static char record[] = "9.99.9999";
  *Record = record;
  *Length = sizeof(record) - 1;
  return EFI_SUCCESS;
}
// Fails without setting the outputs, so the caller must check the status before it looks at them.
EFI_STATUS EFIAPI NoRecord(UINTN, VOID **, UINT8 *) { return EFI_NOT_FOUND; }

TEST_F(PlatformStrings, ShortOrMissingRecordLeavesEveryLineAlone) {
  ApplyPlatformStrings();  // no provider at all
  EXPECT_EQ(Line(u"en-US"), kLongLine);
  for (auto routine : {ShortRecord, NoRecord}) {
    PlatformRecordProtocol provider{{}, routine};
    EFI_HANDLE handle = InstallFakeProtocol(PLATFORM_RECORD_PROTOCOL_GUID, &provider);
    ApplyPlatformStrings();
    EXPECT_EQ(Line(u"en-US"), kLongLine);
    EXPECT_EQ(Line(u"fr-FR"), kShortLine);
    // The provider is local to this pass of the loop and must be uninstalled before it goes out of
    // scope; that also keeps the next pass from finding the earlier routine.
    EFI_GUID guid = PLATFORM_RECORD_PROTOCOL_GUID;
    ASSERT_EQ(bs()->UninstallProtocolInterface(handle, &guid, &provider), EFI_SUCCESS);
  }
}

}  // namespace
}  // namespace vexo::test
