// The board's routines before a reset and at console-ready: settings preservation on the
// secure drives, the extended-CMOS flag and a reset another driver asked for.
#include <gtest/gtest.h>

#include <uefi/DiskControllerBus.h>
#include <uefi/ResetRequest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BoardModel.h"
#include "board/devices/DemoDrives.h"
#include "drivesec/DiskControllerBus.h"
#include "PlatformFixture.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo::test {
namespace {

class BoardHooks : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    RunLibraryConstructors(nullptr, st());
  }
  void TearDown() override {
    ResetDriverState();
    PlatformFixture::TearDown();
  }
};

// A disk-controller bus whose send routine records the drive and the command it was given.
struct RecordingBus {
  DISK_CONTROLLER_BUS_PROTOCOL protocol{};
  std::vector<std::unique_ptr<DISK_CONTROLLER_DRIVE>> drives;
  struct Sent {
    DISK_CONTROLLER_DRIVE *drive;
    ATA_COMMAND_RECORD command;
  };
  static inline std::vector<Sent> *sent = nullptr;

  DISK_CONTROLLER_DRIVE *Add(UINT16 word76, UINT16 word78, UINT16 word128) {
    auto drive = std::make_unique<DISK_CONTROLLER_DRIVE>();
    std::memset(drive.get(), 0, sizeof(*drive));
    drive->Identify[76] = word76;
    drive->Identify[78] = word78;
    drive->Identify[128] = word128;
    // Appended at the end of the list.
    VOID **tail = &protocol.DriveList;
    while (*tail != nullptr) tail = &DiskControllerDriveOfLink(*tail)->Link;
    *tail = &drive->Link;
    drives.push_back(std::move(drive));
    return drives.back().get();
  }
  static EFI_STATUS EFIAPI Send(DISK_CONTROLLER_DRIVE *Drive, ATA_COMMAND_RECORD *Command) {
    sent->push_back({Drive, *Command});
    return EFI_DEVICE_ERROR;  // not looked at
  }
};

TEST_F(BoardHooks, SettingsPreservationGoesOnlyToSecureUnlockedCapableDrives) {
  constexpr UINT16 kSsp = 1u << 6, kEnabled = 1u << 1, kLocked = 1u << 2;
  struct Case {
    const char *name;
    UINT16 word76, word78, word128;
    bool sent;
  };
  const Case cases[] = {
      {"capable, enabled", 0x0106, kSsp, kEnabled, true},
      {"capable, enabled and locked", 0x0106, kSsp, kEnabled | kLocked, false},
      {"capable, no security", 0x0106, kSsp, 0, false},
      {"not capable, enabled", 0x0106, 0, kEnabled, false},
      {"capabilities not reported", 0xFFFF, kSsp, kEnabled, false},
      {"capable, enabled, other bits set", 0x0106, kSsp | 0x8, kEnabled | 0x1, true},
  };
  std::vector<RecordingBus::Sent> sent;
  RecordingBus::sent = &sent;
  // Two controllers: the drives of both are walked.
  RecordingBus first, second;
  first.protocol.SendAtaCommand = RecordingBus::Send;
  second.protocol.SendAtaCommand = RecordingBus::Send;
  std::vector<DISK_CONTROLLER_DRIVE *> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    DISK_CONTROLLER_DRIVE *drive = (i % 2 ? second : first).Add(c.word76, c.word78, c.word128);
    if (c.sent) expected.push_back(drive);
  }
  InstallFakeProtocol(DISK_CONTROLLER_BUS_PROTOCOL_GUID, &first.protocol);
  InstallFakeProtocol(DISK_CONTROLLER_BUS_PROTOCOL_GUID, &second.protocol);

  EnableSataSsp();
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].drive, expected[i]);
    ATA_COMMAND_RECORD want{};
    want.Feature = 0x90;
    want.Count = 6;
    want.Command = 0xEF;
    EXPECT_EQ(std::memcmp(&sent[i].command, &want, sizeof(want)), 0) << "SET FEATURES 0x90 / 6, the rest 0";
  }
  RecordingBus::sent = nullptr;
}

TEST_F(BoardHooks, ResetFlagInExtendedCmosIsClearedAndItsNeighboursKept) {
  struct Case {
    UINT8 before, after;
  } cases[] = {{0x07, 0x05}, {0xFF, 0xFD}, {0x05, 0x05}, {0x02, 0x00}};
  for (const Case &c : cases) {
    platform().Board().SetCmos(0x84, c.before);
    platform().Board().SetCmos(0x04, 0x07);  // the same low bits in the standard bank
    ClearCmosResetFlag();
    EXPECT_EQ(platform().Board().Cmos(0x84), c.after) << (int)c.before;
    EXPECT_EQ(platform().Board().Cmos(0x04), 0x07);
  }
}

TEST_F(BoardHooks, RequestedResetIsConsumedThenCarriedOutWithItsType) {
  RESET_REQUEST_PROTOCOL request{0, 1};
  InstallFakeProtocol(RESET_REQUEST_PROTOCOL_GUID, &request);
  HandleResetRequest();  // nothing asked for: comes back
  request = {1, 1};
  try {
    HandleResetRequest();
    FAIL() << "no reset";
  } catch (const host::PlatformReset &reset) {
    EXPECT_EQ(reset.type, EfiResetWarm);
    EXPECT_EQ(reset.status, EFI_SUCCESS);
    EXPECT_EQ(request.Requested, 0) << "cleared before the reset";
  }
}

// The demo board's drives behind the SATA controller's bus: the NVMe disk is not on it; the
// data disk is told to keep its settings only once it is unlocked, and the bus turns the
// preservation on and shows it in IDENTIFY word 79.
TEST_F(BoardHooks, TheDemoBoardsUnlockedSecureSataDriveKeepsItsSettings) {
  auto drives = host::InstallSecureDrives(bs(), board::DemoBoardDrives());
  ASSERT_EQ(drives.size(), 2u);
  host::SecureDrive &data = *drives[1];
  host::DiskControllerBus bus({drives[0].get(), drives[1].get()});
  ASSERT_EQ(bus.Install(bs()), EFI_SUCCESS);
  ASSERT_EQ(bus.DriveCount(), 1u);
  // The record is packed: its words are read by value.
  auto word = [&](size_t index) -> UINT16 { return bus.Drive(0)->Identify[index]; };
  EXPECT_EQ(word(128), data.SecurityStatus());

  EnableSataSsp();  // locked at power-on: nothing sent
  EXPECT_TRUE(bus.Sent().empty());
  UINT8 password[HDD_PASSWORD_BYTES] = {'D', 'A', 'T', 'A'};
  ASSERT_EQ(data.Protocol()->Unlock(data.Protocol(), HDD_USER_PASSWORD, password), EFI_SUCCESS);
  EXPECT_EQ(word(128) & 0x6, 0x2) << "enabled, no longer locked";
  EXPECT_EQ(word(79) & (1u << 6), 0u);

  EnableSataSsp();
  ASSERT_EQ(bus.Sent().size(), 1u);
  EXPECT_EQ(bus.Sent()[0].command.Command, 0xEF);
  EXPECT_EQ(bus.Sent()[0].command.Feature, 0x90);
  EXPECT_EQ(bus.Sent()[0].command.Count, 6);
  EXPECT_TRUE(bus.SettingsPreserved(0));
  EXPECT_NE(word(79) & (1u << 6), 0u);
}

}  // namespace
}  // namespace vexo::test
