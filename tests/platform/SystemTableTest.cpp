/*
 * Checks the tables a driver receives: signatures and checksums, the HOB list published among the
 * configuration tables, and the status-code protocol with its log. The HOB test adds entries
 * through the platform, then finds and walks the list as a driver would, starting from the system
 * table alone. The fixture sets a flash-update boot mode so that the list's first HOB has a known
 * value to check.
 */
#include "Crc32.h"
#include "HobList.h"
#include "PlatformFixture.h"
#include "TestGuids.h"

#include <uefi/Hob.h>
#include <uefi/StatusCode.h>

#include <cstring>
#include <vector>

namespace vexo::test {
namespace {

class SystemTableTest : public PlatformFixture {
 protected:
  // Starts from the base options and changes only the boot mode, so other defaults still come from
  // the fixture.
  host::PlatformOptions MakeOptions() override {
    host::PlatformOptions options = PlatformFixture::MakeOptions();
    options.bootMode = BOOT_ON_FLASH_UPDATE;
    return options;
  }
};

template <class Table>
bool HeaderCrcHolds(Table *table) {
  // HeaderSize covers the whole table, not just its header. The checksum is defined over the table
  // with its CRC32 field set to zero, so the field is cleared in a copy and the live table stays
  // as it is.
  std::vector<UINT8> copy(table->Hdr.HeaderSize);
  std::memcpy(copy.data(), table, copy.size());
  reinterpret_cast<Table *>(copy.data())->Hdr.CRC32 = 0;
  return host::Crc32(copy.data(), copy.size()) == table->Hdr.CRC32;
}

TEST_F(SystemTableTest, TablesCarrySignaturesAndCrcs) {
  EXPECT_EQ(st()->Hdr.Signature, EFI_SYSTEM_TABLE_SIGNATURE);
  EXPECT_EQ(bs()->Hdr.Signature, EFI_BOOT_SERVICES_SIGNATURE);
  EXPECT_EQ(rt()->Hdr.Signature, EFI_RUNTIME_SERVICES_SIGNATURE);
  EXPECT_TRUE(HeaderCrcHolds(st()));
  EXPECT_TRUE(HeaderCrcHolds(bs()));
  EXPECT_TRUE(HeaderCrcHolds(rt()));
  EXPECT_EQ(st()->BootServices, bs());

  const char check[] = "123456789";
  UINT32 crc = 0;
  ASSERT_EQ(bs()->CalculateCrc32(const_cast<char *>(check), 9, &crc), EFI_SUCCESS);
  // The well-known CRC-32 check value for the ASCII digits 1 to 9; the length of 9 leaves out the
  // terminating null.
  EXPECT_EQ(crc, 0xCBF43926u);
  EXPECT_EQ(bs()->CalculateCrc32(const_cast<char *>(check), 0, &crc), EFI_INVALID_PARAMETER);

  char overlap[] = "abcdef";
  // Source and target overlap by two bytes. A plain forward byte copy would read bytes it had
  // already overwritten and give "ababab".
  bs()->CopyMem(overlap + 2, overlap, 4);
  EXPECT_STREQ(overlap, "ababcd");
  bs()->SetMem(overlap, 2, 'z');
  EXPECT_STREQ(overlap, "zzabcd");
}

TEST_F(SystemTableTest, HobListIsPublishedAsConfigurationTable) {
  const UINT8 payload[] = {1, 2, 3};
  platform().Hobs().AddGuidHob(kVendor, payload);
  const UINT8 capsule[] = {9, 9, 9, 9};
  platform().Hobs().AddCapsuleHob(capsule);
  // The system table's checksum must still hold after HOBs were added.
  EXPECT_TRUE(HeaderCrcHolds(st()));

  const VOID *list = nullptr;
  for (UINTN i = 0; i < st()->NumberOfTableEntries; ++i) {
    if (st()->ConfigurationTable[i].VendorGuid == EFI_HOB_LIST_GUID) {
      list = st()->ConfigurationTable[i].VendorTable;
    }
  }
  ASSERT_NE(list, nullptr);
  const auto *phit = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE *>(list);
  ASSERT_EQ(phit->Header.HobType, EFI_HOB_TYPE_HANDOFF);
  EXPECT_EQ(phit->BootMode, BOOT_ON_FLASH_UPDATE);
  std::vector<UINT16> types;
  const auto *bytes = static_cast<const UINT8 *>(list);
  // Steps from one HOB to the next by HobLength. The end HOB leaves the loop; Size only keeps a
  // list without one from being read past its end.
  for (UINTN offset = 0; offset < platform().Hobs().Size();) {
    const auto *hob = reinterpret_cast<const EFI_HOB_GENERIC_HEADER *>(bytes + offset);
    types.push_back(hob->HobType);
    if (hob->HobType == EFI_HOB_TYPE_GUID_EXTENSION) {
      EXPECT_EQ(reinterpret_cast<const EFI_HOB_GUID_TYPE *>(hob)->Name, kVendor);
      // The payload follows directly after the GUID header, so + 2 is its third byte, 3.
      EXPECT_EQ(bytes[offset + sizeof(EFI_HOB_GUID_TYPE) + 2], 3);
    }
    if (hob->HobType == EFI_HOB_TYPE_UEFI_CAPSULE) {
      const auto *c = reinterpret_cast<const EFI_HOB_UEFI_CAPSULE *>(hob);
      EXPECT_EQ(c->Length, 4u);
      EXPECT_EQ(std::memcmp(reinterpret_cast<const VOID *>(c->BaseAddress), capsule, 4), 0);
    }
    if (hob->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST) {
      // EfiEndOfHobList holds the address of the end HOB itself, so it has to be kept current when
      // HOBs are added.
      EXPECT_EQ(reinterpret_cast<EFI_PHYSICAL_ADDRESS>(hob), phit->EfiEndOfHobList);
      break;
    }
    // A length of zero would keep offset in place and the loop would never finish.
    ASSERT_GE(hob->HobLength, sizeof(EFI_HOB_GENERIC_HEADER));
    offset += hob->HobLength;
  }
  EXPECT_EQ(types, (std::vector<UINT16>{EFI_HOB_TYPE_HANDOFF, EFI_HOB_TYPE_GUID_EXTENSION, EFI_HOB_TYPE_UEFI_CAPSULE,
                                        EFI_HOB_TYPE_END_OF_HOB_LIST}));
}

TEST_F(SystemTableTest, StatusCodeReportsAreLoggedWithTheirText) {
  EFI_GUID guid = EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID;
  EFI_STATUS_CODE_PROTOCOL *protocol = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(&guid, nullptr, reinterpret_cast<VOID **>(&protocol)), EFI_SUCCESS);
  // The text must follow the header directly, as the reader finds it from the header's size. The
  // 16 is the size of the text array, so the count includes the zero bytes after the string.
  struct {
    EFI_STATUS_CODE_DATA header;
    char text[16];
  } data{{sizeof(EFI_STATUS_CODE_DATA), 16, EFI_STATUS_CODE_DATA_TYPE_STRING_GUID}, "hello driver\n"};
  EFI_GUID caller = kVendor;
  ASSERT_EQ(protocol->ReportStatusCode(EFI_DEBUG_CODE, EFI_DC_UNSPECIFIED, 0, &caller, &data.header), EFI_SUCCESS);
  ASSERT_EQ(protocol->ReportStatusCode(EFI_PROGRESS_CODE, EFI_SW_DXE_BS_PC_READY_TO_BOOT_EVENT, 2, nullptr, nullptr),
            EFI_SUCCESS);
  const auto &records = platform().StatusCodes().Records();
  ASSERT_GE(records.size(), 2u);
  // Counted from the end because the platform may have logged records before this test. The
  // trailing newline of the message is dropped in the log.
  EXPECT_EQ(records[records.size() - 2].text, "hello driver");
  EXPECT_EQ(records[records.size() - 2].callerId, kVendor);
  EXPECT_EQ(records.back().value, EFI_SW_DXE_BS_PC_READY_TO_BOOT_EVENT);
  EXPECT_EQ(records.back().instance, 2u);
  EXPECT_TRUE(platform().StatusCodes().Contains("progress 0x03050003"));
}

}  // namespace
}  // namespace vexo::test
