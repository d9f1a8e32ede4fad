/*
 * Runs the drive password code against simulated drives: the boot pass that asks for a locked
 * drive's password, then the calls that change, clear, verify and freeze. A test installs the
 * drives, queues keys and dispatches, after which the outcome can be read from the drive, from
 * gSecurity and from the stored state variable. With the default drives, index 0 starts unlocked
 * and index 1 locked with "DATA", so index 1 is the one that prompts.
 */
#include <uefi/HddSecurity.h>

#include "board/devices/DemoDrives.h"
#include "SecurityFixture.h"
#include "boot/security/HddSecurityState.h"
#include "drivesec/DriveSecurity.h"

namespace vexo::test {
namespace {

constexpr EFI_STATUS_CODE_VALUE kDriveLockedCode = 0x03051004;

class HddSecurityTest : public SecurityFixture {
 protected:
  void Install(std::vector<host::SecureDriveOptions> drives = board::DemoBoardDrives()) {
    drives_ = host::InstallSecureDrives(bs(), drives);
    ASSERT_EQ(drives_.size(), drives.size());
  }
  host::SecureDrive &Data() { return *drives_[1]; }

  // Boots past the drive prompts with the keys typed.
  void BootWith(const std::u16string &keys) {
    // Keys are queued before the dispatch because the prompt waits inside it; the key timer feeds
    // them while it runs.
    Type(keys);
    EXPECT_EQ(RegisterHddSecurityNotify(), 0);
    platform().Dispatch();
  }

  std::vector<std::unique_ptr<host::SecureDrive>> drives_;
};

TEST_F(HddSecurityTest, LockedDriveIsUnlockedAtBootWithTheUserPassword) {
  Install();
  BootWith(u"data\r");  // typed in lower case, set in upper case
  EXPECT_FALSE(Data().Locked());
  ASSERT_EQ(gSecurity.Drives.size(), 2u);
  EXPECT_EQ(gSecurity.Drives[1].Prompted, 1);
  EXPECT_EQ(gSecurity.Drives[0].Prompted, 0);  // not locked: never asked
  EXPECT_EQ(hii_.Get(gSecurity.Drives[1].LabelStringId), u"P1:VEXO SATA HDD 2TB");
  EXPECT_EQ(hii_.Get(gSecurity.Drives[0].LabelStringId), u"VEXO NVMe SSD 1TB");
  EXPECT_EQ(Data().Protocol()->DriveCountAddress, &gSecurity.DriveCount);

  const std::vector<UINT8> state = ReadVariable(kHddSecurityStateName, kHddSecurityStateGuid);
  ASSERT_EQ(state.size(), sizeof(HddSecurityState));
  EXPECT_EQ(reinterpret_cast<const HddSecurityState *>(state.data())->DriveCount, 2);
  EXPECT_EQ(CodeCount(kDriveLockedCode), 0u);
  // The scan also looks for "DATA" and for both spellings as UTF-16, so the upper-cased form is
  // covered too.
  EXPECT_FALSE(AnyVariableHolds("data"));

  UINTN marked = 0;
  EFI_HANDLE *handles = nullptr;
  // Both drives' handles carry this marker protocol, the unlocked one included, hence two. The
  // returned buffer belongs to the caller, so it is freed here.
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&HDD_SECURITY_PROCESSED_GUID), nullptr,
                                     &marked, &handles),
            EFI_SUCCESS);
  bs()->FreePool(handles);
  EXPECT_EQ(marked, 2u);
}

TEST_F(HddSecurityTest, WrongPasswordsUserAndMasterPhases) {
  // A wrong entry takes two Enters, one to submit and one to go on. Row one fails three user tries
  // and one master try before "master" fits, yet expects a failed count of 0, so the count has to
  // start over on success. Row two's Esc skips the user phase and leaves five master tries. Its
  // literal is split after \x1b because a following "a" would be read as another hex digit.
  struct Case {
    const char *name;
    bool masterUsable;
    std::u16string keys;
    bool unlocked;
    bool withMaster;
    UINTN failed;  // failed attempts the drive counted
  } cases[] = {
      {"three user, then master", true, u"a\r\rb\r\rc\r\rm\r\rmaster\r", true, true, 0},
      {"escape to five master tries", true, u"\x1b" u"a\r\rb\r\rc\r\rd\r\rmaster\r", true, true, 0},
      {"no master prompt", false, u"a\r\rb\r\rc\r\r\r", false, false, 3},
      {"all five used", true, u"a\r\rb\r\rc\r\rd\r\re\r\r", false, false, 5},
  };
  for (const Case &c : cases) {
    // The rows share one fixture, so the recorded drives, the status codes and the old handles all
    // have to go before new drives are installed.
    ResetSecurityState();
    platform().StatusCodes().Clear();
    std::vector<host::SecureDriveOptions> drives = board::DemoBoardDrives();
    drives[1].masterUsable = c.masterUsable;
    for (auto &drive : drives_) drive->Remove(bs());
    drives_.clear();
    Install(drives);  // new handles: a fresh list
    BootWith(c.keys);
    EXPECT_EQ(!Data().Locked(), c.unlocked) << c.name;
    EXPECT_EQ(Data().FailedAttempts(), c.failed) << c.name;
    const HddDeviceRecord *record = nullptr;
    // Found by handle, so the check does not depend on list order; the record's offset in the
    // vector is then the index ReadHddSecurityState takes.
    for (const HddDeviceRecord &r : gSecurity.Drives) {
      if (r.ControllerHandle == Data().Handle()) record = &r;
    }
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(record->UnlockedWithMaster != 0, c.withMaster) << c.name;
    EXPECT_EQ(CodeCount(kDriveLockedCode), c.unlocked ? 0u : 1u) << c.name;
    if (c.withMaster) {
      HddSecurityState state{};
      ReadHddSecurityState(&state, static_cast<UINT16>(record - gSecurity.Drives.data()));
      EXPECT_EQ(state.NeedsPassword, 1) << c.name;
    }
    EXPECT_TRUE(AllTyped()) << c.name;
  }
}

TEST_F(HddSecurityTest, ChangingOrClearingNeedsTheCurrentPassword) {
  Install();
  BootWith(u"data\r");
  ASSERT_FALSE(Data().Locked());
  EXPECT_FALSE(SetHddPassword(1, u"", TRUE, nullptr));       // clear without the current one
  EXPECT_FALSE(SetHddPassword(1, u"", TRUE, u"wrong"));
  EXPECT_FALSE(SetHddPassword(1, u"newpw", TRUE, u""));      // change without it
  EXPECT_TRUE(Data().Enabled());
  // Case does not matter for the current password, and the new one is stored upper-cased: "Data"
  // fits "DATA", and "newpw" becomes "NEWPW".
  EXPECT_TRUE(SetHddPassword(1, u"newpw", TRUE, u"Data"));
  EXPECT_EQ(Data().UserPassword(), "NEWPW");
  EXPECT_TRUE(SetHddPassword(1, u"", TRUE, u"newpw"));
  EXPECT_FALSE(Data().Enabled());
  // A drive without a password takes one without a current one.
  EXPECT_TRUE(SetHddPassword(0, u"first", TRUE, nullptr));
  EXPECT_EQ(drives_[0]->UserPassword(), "FIRST");
}

TEST_F(HddSecurityTest, LockedOrUnknownDrivesRefuseAPassword) {
  Install();
  ListHddSecurityDevices();
  EXPECT_FALSE(SetHddPassword(1, u"other", TRUE, u"data"));  // still locked
  Type(u"\r");
  EXPECT_FALSE(SetHddPassword(7, u"other", TRUE, nullptr));
  EXPECT_NE(console().Text().Transcript().find(u"Setting password is not"),
            std::u16string::npos);
}

TEST_F(HddSecurityTest, VerifyChecksTheTextInEveryMode) {
  Install();
  BootWith(u"data\r");
  EXPECT_EQ(VerifyHddPasswordQuestion(18, u"data", 0), EFI_NOT_FOUND);  // no cache entry 6
  // The question calls need the drive's state in the cache entry, so it is filled from drive 1
  // first; until then verification gives EFI_NOT_FOUND.
  HddSecurityState state{};
  ReadHddSecurityState(&state, 1);
  std::vector<UINT8> bytes(sizeof(state));
  std::memcpy(bytes.data(), &state, sizeof(state));
  CacheEntry(kHddSecurityCacheIndex, bytes);
  for (UINT8 mode : {0, 1, 2}) {
    EXPECT_EQ(VerifyHddPasswordQuestion(18, u"wrong", mode), EFI_UNSUPPORTED) << int(mode);
    EXPECT_EQ(VerifyHddPasswordQuestion(18, u"DATA", mode), EFI_SUCCESS) << int(mode);
    EXPECT_EQ(VerifyHddPasswordQuestion(40, u"master", mode), EFI_SUCCESS) << int(mode);
  }
  EXPECT_EQ(SetHddPasswordQuestion(5, 18, u"data", u"x"), EFI_UNSUPPORTED);
  EXPECT_EQ(SetHddPasswordQuestion(6, 18, u"wrong", u"x"), EFI_ACCESS_DENIED);
  EXPECT_EQ(SetHddPasswordQuestion(6, 18, u"data", u""), EFI_SUCCESS);
  RefreshHddSecurityPage();
  EXPECT_EQ(reinterpret_cast<const HddSecurityState *>(gVariableCache.Working[6].Bytes)->Enabled, 0);
  EXPECT_EQ(VerifyHddPasswordQuestion(18, u"data", 1), EFI_UNSUPPORTED);  // no password any more
}

TEST_F(HddSecurityTest, FreezeOnceAndNoPromptAfterwards) {
  Install();
  EXPECT_EQ(FreezeHddSecurity(), EFI_SUCCESS);  // the unlocked drive freezes
  EXPECT_TRUE(drives_[0]->Frozen());
  EXPECT_TRUE(gSecurity.Frozen);
  // No keys are queued and Prompted must still be 0 afterwards: the earlier freeze alone has to
  // keep the dispatch from asking for drive 1.
  BootWith(u"");
  EXPECT_TRUE(Data().Locked());  // frozen: no prompt
  EXPECT_EQ(gSecurity.Drives[1].Prompted, 0);
}

}  // namespace
}  // namespace vexo::test
