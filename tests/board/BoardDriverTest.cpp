// The board's setup driver started from the board image: its first-boot values, the default
// stores, its form package lists in the HII database and a Config Access round trip.
#include <cstring>

#include "BoardWorld.h"
#include "board/data/BoardVariables.h"
#include "board/data/SetupFields.h"
#include "boot/security/HddSecurityState.h"
#include "board/driver/BoardSetupDriver.h"
#include "lib/ConfigString.h"
#include "platform/host/fv/HostImageLoader.h"

#include <uefi/HiiConfig.h>
#include <uefi/HiiDatabase.h>

namespace vexo::test {
namespace {

using namespace board;

// Starts the setup driver in SetUp, so each test begins after a first boot over an empty store.
class BoardDriver : public BoardWorld {
 protected:
  void SetUp() override {
    BoardWorld::SetUp();
    // Starts as EFI_NOT_STARTED so that a dispatch that never reaches the entry point cannot pass
    // the second check.
    EFI_STATUS entry = EFI_NOT_STARTED;
    ASSERT_EQ(host::DispatchDriverFile(platform(), fv, kBoardSetupDriverFileGuid, &entry), EFI_SUCCESS);
    ASSERT_EQ(entry, EFI_SUCCESS);
  }

  std::vector<UINT8> Variable(const CHAR16 *name, const EFI_GUID &guid, UINT32 *attributes = nullptr) {
    EFI_GUID g = guid;
    UINTN size = 0;
    // Asks for the size first, with no buffer. A missing variable does not answer
    // EFI_BUFFER_TOO_SMALL and comes back as an empty vector, which the callers' size checks then
    // catch.
    if (rt()->GetVariable(const_cast<CHAR16 *>(name), &g, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL) return {};
    std::vector<UINT8> bytes(size);
    EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(name), &g, attributes, &size, bytes.data()), EFI_SUCCESS);
    return bytes;
  }

  // "GUID=...&NAME=Setup&PATH=<driver path>" followed by Tail.
  std::u16string SetupConfig(const char *tail) {
    auto *db = Locate<EFI_HII_DATABASE_PROTOCOL>(EFI_HII_DATABASE_PROTOCOL_GUID);
    EFI_HANDLE driver = nullptr;
    // Handle 1 is the list of the main form set, as the publishing test below checks; at() throws
    // if the driver published fewer lists.
    EXPECT_EQ(db->GetPackageListHandle(db, PublishedBoardHiiHandles().at(1), &driver), EFI_SUCCESS);
    EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
    EFI_DEVICE_PATH_PROTOCOL *path = nullptr;
    EXPECT_EQ(bs()->HandleProtocol(driver, &pathGuid, (VOID **)&path), EFI_SUCCESS);
    std::u16string text;
    // The length covers one vendor node and the 4-byte end node, so the driver's device path must
    // have exactly that shape.
    AppendConfigHeader(text, kSetupVariableGuid, u"Setup", path, sizeof(VENDOR_DEVICE_PATH) + 4);
    AppendConfigText(text, tail);
    return text;
  }
};

TEST_F(BoardDriver, FirstBootWritesTheDefaultsOfSetupAndTheDefaultStores) {
  UINT32 attributes = 0;
  const std::vector<UINT8> setupBytes = Variable(u"Setup", kSetupVariableGuid, &attributes);
  // Asserted, not expected, because the checks below index into the bytes and an empty vector
  // would be read out of bounds.
  ASSERT_EQ(setupBytes.size(), 443u);
  EXPECT_EQ(attributes, kNvBsRt);
  // The false argument selects the standard values, not the manufacturing ones.
  EXPECT_EQ(setupBytes, DefaultVariableBytes(kSetupIndex, false));
  EXPECT_EQ(setupBytes[setup::CsmState.offset], 1);
  EXPECT_EQ(setupBytes[setup::TuningMode.offset], 1);
  const std::vector<UINT8> engine = Variable(u"OzrVynSetup", kEngineVariableGuid);
  ASSERT_EQ(engine.size(), 81u);
  EXPECT_EQ(engine[80], kQuietBoot.standard);

  const std::vector<UINT8> standard = Variable(u"StdDefaults", kDefaultStoreGuid);
  // The assertion also guarantees the four bytes that the signature compare below reads.
  ASSERT_GT(standard.size(), 443u);
  EXPECT_EQ(std::memcmp(standard.data(), "NVAR", 4), 0);
  EXPECT_FALSE(Variable(u"MfgDefaults", kDefaultStoreGuid).empty());

  // The board's switches: the boot menu on the dashboard, the setup prompt kept and the update
  // utility's internet update offered.
  std::vector<UINT8> control(29, 0);
  control[1] = 1;
  control[7] = 1;
  control[24] = 1;
  // Compares the whole 29-byte record, so a further byte set by the driver fails as well.
  EXPECT_EQ(Variable(u"SIBoardItemControl", board::kBoardItemControlGuid), control);
}

TEST_F(BoardDriver, AStoredSetupIsKeptOnTheNextBoot) {
  std::vector<UINT8> changed = DefaultVariableBytes(kSetupIndex, false);
  // The last check can tell a kept value from a rewritten default only while 1 is not this field's
  // default.
  changed[setup::SetupMode.offset] = 1;
  EFI_GUID guid = kSetupVariableGuid;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, kNvBsRt, changed.size(), changed.data()),
            EFI_SUCCESS);
  Reboot();
  // Reboot builds a new Platform over the same store file, so the volume, its handle and the
  // driver have to be set up again. Only the stored variables carry over.
  ASSERT_EQ(InstallBoardImage(platform(), BoardImageBytes(), &fv), EFI_SUCCESS);
  EFI_STATUS entry = EFI_NOT_STARTED;
  ASSERT_EQ(host::DispatchDriverFile(platform(), fv, kBoardSetupDriverFileGuid, &entry), EFI_SUCCESS);
  EXPECT_EQ(Variable(u"Setup", kSetupVariableGuid)[setup::SetupMode.offset], 1);
}

TEST_F(BoardDriver, PublishesTheMainFormSetWithItsDevicePath) {
  ASSERT_EQ(PublishedBoardHiiHandles().size(), 2u);
  auto *db = Locate<EFI_HII_DATABASE_PROTOCOL>(EFI_HII_DATABASE_PROTOCOL_GUID);
  UINTN size = 0;
  // The first export has a zero size and no buffer, and only reports the length needed; the second
  // one fills the list.
  ASSERT_EQ(db->ExportPackageLists(db, PublishedBoardHiiHandles()[1], &size, nullptr), EFI_BUFFER_TOO_SMALL);
  std::vector<UINT8> list(size);
  ASSERT_EQ(db->ExportPackageLists(db, PublishedBoardHiiHandles()[1], &size,
                                   reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(list.data())),
            EFI_SUCCESS);
  EFI_HII_PACKAGE_LIST_HEADER header;
  std::memcpy(&header, list.data(), sizeof(header));
  EXPECT_TRUE(header.PackageListGuid == kMainFormSetGuid);
  // The first package is the form package; its FORM_SET names the main form set.
  const UINT8 *formSet = list.data() + sizeof(header) + sizeof(EFI_HII_PACKAGE_HEADER);
  EXPECT_EQ(formSet[0], EFI_IFR_FORM_SET_OP);
  EFI_GUID guid;
  // The form set GUID follows the two-byte opcode header. It is copied out because the packed
  // bytes need not be aligned for an EFI_GUID.
  std::memcpy(&guid, formSet + 2, sizeof(guid));
  EXPECT_TRUE(guid == kMainFormSetGuid);
}

TEST_F(BoardDriver, ConfigAccessRoundTripOfOneSetupByte) {
  auto *routing = Locate<EFI_HII_CONFIG_ROUTING_PROTOCOL>(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
  std::u16string config = SetupConfig("&OFFSET=1b8&WIDTH=1&VALUE=02");  // byte 440, the tuning mode
  EFI_STRING progress = nullptr;
  // The router finds the driver by the device path in the header, so this exercises the published
  // path and the driver's Config Access together, down to the stored variable.
  ASSERT_EQ(routing->RouteConfig(routing, config.data(), &progress), EFI_SUCCESS);
  EXPECT_EQ(Variable(u"Setup", kSetupVariableGuid)[setup::TuningMode.offset], 2);

  // The same element without VALUE asks for the byte that was just written.
  std::u16string request = SetupConfig("&OFFSET=1b8&WIDTH=1");
  EFI_STRING results = nullptr;
  ASSERT_EQ(routing->ExtractConfig(routing, request.data(), &progress, &results), EFI_SUCCESS);
  ASSERT_NE(results, nullptr);
  // Copied before the pool buffer is freed, since the caller owns results and the check still
  // needs the text.
  const std::u16string answer(results);
  bs()->FreePool(results);
  EXPECT_NE(answer.find(u"&VALUE=02"), std::u16string::npos) << std::string(answer.begin(), answer.end());
}

TEST_F(BoardDriver, ConfigurationOfAnUnknownVariableIsRefused) {
  auto *routing = Locate<EFI_HII_CONFIG_ROUTING_PROTOCOL>(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
  std::u16string config = SetupConfig("&OFFSET=0&WIDTH=1&VALUE=01");
  const size_t name = config.find(u"NAME=") + 5;
  // NAME spells each character as four hex digits, so index 3 is the last digit of the first one:
  // 0053 ('S') becomes 0054 ('T').
  config[name + 3] = u'4';  // "Setup" becomes "Tetup": no such varstore
  EFI_STRING progress = nullptr;
  EXPECT_TRUE(EFI_ERROR(routing->RouteConfig(routing, config.data(), &progress)));
  // A refused request must also leave the real Setup variable at its defaults.
  EXPECT_EQ(Variable(u"Setup", kSetupVariableGuid), DefaultVariableBytes(kSetupIndex, false));
}

}  // namespace
}  // namespace vexo::test

// The board declares "IDESecDev" as the front end's hard-disk security record: same name,
// vendor GUID and size, so the variable cache holds the whole record.
TEST(BoardVariables, IdeSecDevMatchesTheHardDiskSecurityRecord) {
  // The front end's cache index is used directly on the board's table, so moving an entry in that
  // table breaks this match.
  const vexo::board::BoardVariable &v = vexo::board::kBoardVariables[vexo::kHddSecurityCacheIndex];
  EXPECT_STREQ(v.name, "IDESecDev");
  EXPECT_EQ(v.size, sizeof(vexo::HddSecurityState));
  EXPECT_EQ(std::memcmp(&v.guid, &vexo::kHddSecurityStateGuid, sizeof(EFI_GUID)), 0);
}
