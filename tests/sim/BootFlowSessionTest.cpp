// Demo-board sessions through the boot flow's own screens: message boxes a script answers, the
// F8 boot menu and Key#### keys, the boot-time password and the legacy devices of the CSM.
#include <cstdio>
#include <cstring>

#include "BoardSessionFixture.h"
#include "boot/flow/BootFlowStateProtocol.h"
#include "boot/security/PasswordEncoding.h"
#include "boot/security/SetupPasswords.h"

namespace vexo::sim {
namespace {

const std::vector<BootEntry> kTwoLoaders = {{0, u"VEXO OS", kSystemLoaderFilePath},
                                            {2, u"VEXO Backup", u"\\EFI\\BOOT\\BOOTX64.EFI"}};

const EFI_GUID kLegacyDevOrderGuid = {0xa56074db, 0x65fe, 0x45f7, {0xbd, 0x21, 0x2d, 0x2b, 0xdd, 0x8e, 0x96, 0x52}};

std::string FailureText(const SessionResult &r) { return r.failures.empty() ? "" : r.failures[0]; }

// "Boot0002", "Key0000": a prefix and four hex digits.
std::u16string NumberedName(const char *prefix, UINT16 number) {
  char text[16];
  std::snprintf(text, sizeof(text), "%s%04X", prefix, number);
  return std::u16string(text, text + std::strlen(text));
}

class BootFlowSession : public BoardSession {
 protected:
  // Key#### binding one key (with its modifier bits of KeyData) to Boot#### Option.
  void WriteKeyOption(UINT16 number, UINT16 option, UINT32 modifierBits, UINT16 scanCode, CHAR16 character) {
    const std::vector<UINT8> boot = ReadVariable(NumberedName("Boot", option).c_str());
    ASSERT_FALSE(boot.empty());
    const UINT32 keyData = modifierBits | (1u << 30);  // one key
    const UINT32 crc = Crc32(boot);
    std::vector<UINT8> data(14);
    std::memcpy(&data[0], &keyData, 4);
    std::memcpy(&data[4], &crc, 4);
    std::memcpy(&data[8], &option, 2);
    std::memcpy(&data[10], &scanCode, 2);
    std::memcpy(&data[12], &character, 2);
    WriteVariable(NumberedName("Key", number).c_str(), EFI_GLOBAL_VARIABLE, data);
  }

  // The passwords stored as the engine stores them (the tagged form of the encode routine);
  // nullptr leaves one unset.
  void WritePasswords(const char16_t *user, const char16_t *admin) {
    std::vector<UINT8> record(sizeof(EngineSetupRecord), 0);
    for (auto [password, offset] : {std::pair{user, offsetof(EngineSetupRecord, UserPassword)},
                                    std::pair{admin, offsetof(EngineSetupRecord, AdminPassword)}}) {
      if (password == nullptr) continue;
      CHAR16 field[kPasswordFieldBytes / sizeof(CHAR16)] = {};
      std::memcpy(field, password, std::char_traits<char16_t>::length(password) * sizeof(CHAR16));
      EncodeSetupPassword(field, sizeof(field));
      ASSERT_TRUE(IsTaggedPasswordField(reinterpret_cast<const UINT8 *>(field)));
      std::memcpy(record.data() + offset, field, sizeof(field));
    }
    record[offsetof(EngineSetupRecord, QuietBoot)] = 1;
    WriteVariable(kEngineSetupVariableName, kEngineSetupVariableGuid, record);
  }
  void WriteUserPassword(const char16_t *password) { WritePasswords(password, nullptr); }
};

size_t Occurrences(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(BootFlowSession, SetupOpensAndEscOnItsFirstPageLetsTheBootGoOn) {
  // Esc on the first page asks "Exit Without Saving"; Enter answers Ok.
  SessionResult r =
      Run("+300ms key F2\n+3s expect-text \"System Language\"\n+100ms key Esc\n+300ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
}

// With nothing that boots, the boot flow goes to setup; leaving it tries the order again, which
// fails again and comes back to setup, on the same boot.
TEST_F(BootFlowSession, NothingBootableComesBackToSetupEachTimeItIsLeft) {
  WriteBootOptions({{0, u"VEXO OS", kSystemLoaderFilePath, 0}}, {0});
  SessionResult r = Run("+30s expect-text \"System Language\"\n+100ms key Esc\n+300ms key Enter\n"
                        "+30s expect-text \"System Language\"\n+100ms quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
  EXPECT_EQ(r.boots, 1);
  EXPECT_FALSE(Shows(r, "Booting VEXO OS"));
}

TEST_F(BootFlowSession, F8sMenuBootsTheChosenOption) {
  WriteBootOptions(kTwoLoaders, {0, 2});
  SessionResult r = Run("+300ms key F8\n+3s expect-text \"VEXO Backup\"\n+100ms key Down\n+100ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO Backup")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "Booting VEXO OS"));
}

// Esc in the boot menu boots its first entry, as the text menu does.
TEST_F(BootFlowSession, F8sMenuCancelledBootsItsFirstEntry) {
  WriteBootOptions(kTwoLoaders, {0, 2});
  SessionResult r = Run("+300ms key F8\n+3s expect-text \"VEXO Backup\"\n+100ms key Esc\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "Booting VEXO Backup"));
}

TEST_F(BootFlowSession, F8sEnterSetupEntryOpensSetup) {
  WriteBootOptions(kTwoLoaders, {0, 2});
  SessionResult r = Run("+300ms key F8\n+3s expect-text \"Enter Setup\"\n+100ms key Down\n+100ms key Down\n+100ms key Enter\n"
                        "+30s expect-text \"System Language\"\n+100ms quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
  EXPECT_FALSE(Shows(r, "Booting VEXO")) << r.consoleText;
}

TEST_F(BootFlowSession, AKeyOptionKeyBootsItsOption) {
  struct Case {
    const char *key;
    UINT32 modifierBits;  // KeyData: bit 9 control
    UINT16 scanCode;
    CHAR16 character;
  };
  for (const Case &c : {Case{"F5", 0, SCAN_F5, 0}, Case{"Ctrl+x", 1u << 9, 0, u'x'}}) {
    SCOPED_TRACE(c.key);
    std::filesystem::remove(options.nvramPath);
    WriteBootOptions(kTwoLoaders, {0, 2});
    WriteKeyOption(0, 2, c.modifierBits, c.scanCode, c.character);
    SessionResult r = Run(std::string("+300ms key ") + c.key + "\n+60s quit\n");
    ASSERT_FRONT_END();
    EXPECT_EQ(r.exitCode, 0) << FailureText(r);
    EXPECT_TRUE(Shows(r, "Booting VEXO Backup")) << r.consoleText;
    EXPECT_FALSE(Shows(r, "Booting VEXO OS"));
  }
}

TEST_F(BootFlowSession, TheBootPasswordIsAskedAndTheRightOneBoots) {
  WriteUserPassword(u"Secret1");
  // A wrong one is shown as invalid until Enter; then the next try.
  SessionResult r = Run("+1s type \"wrong\"\n+100ms key Enter\n+500ms key Enter\n"
                        "+500ms type \"SECRET1\"\n+100ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_TRUE(Shows(r, "Enter Password")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Invalid Password")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
}

TEST_F(BootFlowSession, ThreeWrongBootPasswordsStopTheBoot) {
  WriteUserPassword(u"Secret1");
  SessionResult r = Run("+1s type \"a\"\n+100ms key Enter\n+500ms key Enter\n+500ms type \"b\"\n+100ms key Enter\n"
                        "+500ms key Enter\n+500ms type \"c\"\n+100ms key Enter\n+1s type \"SECRET1\"\n"
                        "+100ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_TRUE(Shows(r, "Invalid Password")) << r.consoleText;
  EXPECT_FALSE(Shows(r, "Booting VEXO OS")) << r.consoleText;  // the right one comes too late
}

TEST_F(BootFlowSession, TheBootPasswordAndTheLockedDriveBothOpenAtBoot) {
  options.secureDrives.reset();  // the demo board's drives, the data disk locked with "DATA"
  WriteUserPassword(u"Secret1");
  SessionResult r = Run("+1s type \"SECRET1\"\n+100ms key Enter\n+1s type \"DATA\"\n+100ms key Enter\n+60s quit\n");
  ASSERT_FRONT_END();
  EXPECT_TRUE(Shows(r, "Enter User password:")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Enter Password")) << r.consoleText;
  EXPECT_TRUE(Shows(r, "Booting VEXO OS")) << r.consoleText;
}

// The gates in front of setup and the boot menu on the demo board: each case fails when its
// gate is taken away. The password box comes before anything the gate guards.
struct EntryGate {
  const char *name;
  const char16_t *user;
  const char16_t *admin;
  std::string script;
  const char *reached;     // shown once the gate let the user through; nullptr: never through
  const char *guarded;     // what the gate guards: never shown when it stays shut
  const char *boots;       // the option booted in the end, or nullptr
  size_t prompts;          // password boxes opened (the stop after three wrong ones is a second)
  bool askedAtBoot = true; // false: the board asks the boot password only on request
};

const std::string kThreeWrong = "+2s type \"a\"\n+100ms key Enter\n+500ms key Enter\n+500ms type \"b\"\n+100ms key Enter\n"
                                "+500ms key Enter\n+500ms type \"c\"\n+100ms key Enter\n+1s type \"admin1\"\n"
                                "+100ms key Enter\n+30s quit\n";

const EntryGate kEntryGates[] = {
    {"F8WithTheAdministratorPassword", nullptr, u"Admin1",
     "+300ms key F8\n+2s type \"admin1\"\n+100ms key Enter\n+3s expect-text \"VEXO Backup\"\n+100ms key Down\n"
     "+100ms key Enter\n+60s quit\n",
     "VEXO Backup", "VEXO Backup", "Booting VEXO Backup", 1},
    {"F8WithThreeWrongPasswords", nullptr, u"Admin1", "+300ms key F8\n" + kThreeWrong, nullptr, "VEXO Backup",
     nullptr, 2},
    // Esc empties the entry and costs no try: four of them and the right one still opens.
    {"F8WithEscapes", nullptr, u"Admin1",
     "+300ms key F8\n+2s type \"ad\"\n+100ms key Esc\n+300ms key Esc\n+300ms key Esc\n+300ms key Esc\n"
     "+300ms type \"admin1\"\n+100ms key Enter\n+3s expect-text \"VEXO Backup\"\n+100ms key Enter\n+60s quit\n",
     "VEXO Backup", "VEXO Backup", "Booting VEXO OS", 1},
    {"DelWithTheAdministratorPassword", nullptr, u"Admin1",
     "+300ms key Del\n+2s type \"admin1\"\n+100ms key Enter\n+3s expect-text \"System Language\"\n"
     "+100ms key Esc\n+300ms key Enter\n+60s quit\n",
     "Booting VEXO OS", "System Language", "Booting VEXO OS", 1},
    {"DelWithThreeWrongPasswords", nullptr, u"Admin1", "+300ms key Del\n" + kThreeWrong, nullptr,
     "System Language", nullptr, 2},
    // Only a user password: F8 opens no menu; the boot goes on.
    {"F8WithOnlyAUserPassword", u"User1", nullptr, "+1s type \"user1\"\n+100ms key Enter\n+500ms key F8\n+60s quit\n",
     nullptr, "VEXO Backup", "Booting VEXO OS", 1},
    // Both set, the user password typed at boot: limited access, setup stays shut.
    {"DelAtLimitedAccess", u"User1", u"Admin1", "+1s type \"user1\"\n+100ms key Enter\n+500ms key Del\n+60s quit\n",
     nullptr, "System Language", "Booting VEXO OS", 1},
    // Both set, the administrator password typed at boot: setup opens without a second box.
    {"DelAtFullAccess", u"User1", u"Admin1",
     "+1s type \"admin1\"\n+100ms key Enter\n+500ms key Del\n+3s expect-text \"System Language\"\n"
     "+100ms key Esc\n+300ms key Enter\n+60s quit\n",
     "Booting VEXO OS", "System Language", "Booting VEXO OS", 1},
    // Both set and not asked at boot: F8 asks; the user password there gives the limited level,
    // at which the menu stays shut, and the administrator password opens it.
    {"F8NotAskedAtBootUserPassword", u"User1", u"Admin1",
     "+300ms key F8\n+2s type \"user1\"\n+100ms key Enter\n+60s quit\n", nullptr, "VEXO Backup",
     "Booting VEXO OS", 1, false},
    {"F8NotAskedAtBootAdministratorPassword", u"User1", u"Admin1",
     "+300ms key F8\n+2s type \"admin1\"\n+100ms key Enter\n+3s expect-text \"VEXO Backup\"\n+100ms key Enter\n"
     "+60s quit\n",
     "VEXO Backup", "VEXO Backup", "Booting VEXO OS", 1, false},
};

// The board's boot-password policy: byte 0 set and byte 69 clear leave the boot prompt to
// "CheckUserPSW".
UINT8 gAskOnRequest[kPolicyAlwaysAskByte + 1] = {1};

TEST_F(BootFlowSession, TheGatesInFrontOfSetupAndTheBootMenu) {
  for (const EntryGate &gate : kEntryGates) {
    SCOPED_TRACE(gate.name);
    std::filesystem::remove(options.nvramPath);
    WriteBootOptions(kTwoLoaders, {0, 2});
    WritePasswords(gate.user, gate.admin);
    options.hostDrivers.clear();
    if (!gate.askedAtBoot) {
      options.hostDrivers.push_back([](EFI_HANDLE, EFI_SYSTEM_TABLE *st) {
        EFI_HANDLE handle = nullptr;
        return st->BootServices->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&BOOT_PASSWORD_POLICY_PROTOCOL_GUID),
                                                          EFI_NATIVE_INTERFACE, gAskOnRequest);
      });
    }
    SessionResult r = Run(gate.script);
    ASSERT_FRONT_END();
    EXPECT_EQ(r.exitCode, 0) << FailureText(r) << "\n" << r.consoleText;
    EXPECT_EQ(Occurrences(r.consoleText, "Enter Password"), gate.prompts) << r.consoleText;
    if (gate.reached != nullptr) {
      EXPECT_LT(r.consoleText.find("Enter Password"), r.consoleText.find(gate.reached)) << r.consoleText;
    } else {
      EXPECT_FALSE(Shows(r, gate.guarded)) << r.consoleText;
    }
    if (gate.boots != nullptr) {
      EXPECT_TRUE(Shows(r, gate.boots)) << r.consoleText;
    } else {
      EXPECT_FALSE(Shows(r, "Booting")) << r.consoleText;
      EXPECT_TRUE(Shows(r, "Invalid Password")) << r.consoleText;
    }
  }
}

// Where the menu lists a name, or npos: the graphical menu's lines, top to bottom.
size_t MenuPosition(const SessionResult &r, const std::string &name) {
  std::string menu;
  for (const std::string &line : r.graphicalText) menu += line + "\n";
  return menu.find(name);
}

TEST_F(BootFlowSession, TheCsmsLegacyDevicesAreListedAndTheirOrderIsKept) {
  options.csm = true;
  const std::string f8 = "+300ms key F8\n+3s expect-text \"Vexo PXE Boot Agent\"\n+100ms key Esc\n+60s quit\n";
  SessionResult first = Run(f8);
  ASSERT_FRONT_END();
  EXPECT_EQ(first.exitCode, 0) << FailureText(first) << "\n" << first.consoleText;
  // Each BBS drive by its SATA port, the USB stick by its port, each with its type and size.
  for (const char *name : {"SATA Device 0 HDD  (500MB)", "SATA Device 2 HDD  (2000MB)",
                           "SATA Device 1 HDD  (1000MB)", "USB 3 USB  (16MB)"}) {
    EXPECT_NE(MenuPosition(first, name), std::string::npos) << name << "\n" << first.consoleText;
  }
  EXPECT_LT(MenuPosition(first, "SATA Device 0 HDD"), MenuPosition(first, "SATA Device 2 HDD"));
  std::vector<UINT8> order = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid);
  ASSERT_GE(order.size(), 10u);
  ASSERT_EQ(order[0], BBS_TYPE_HARDDRIVE);
  ASSERT_GE(order[4] | (order[5] << 8), 6);  // the length word and at least two drives

  // The first two drives of the hard-disk group swapped, as a reorder in setup saves them.
  std::swap(order[6], order[8]);
  std::swap(order[7], order[9]);
  WriteVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, order);
  const std::vector<UINT8> bootOrder = ReadVariable(u"BootOrder");
  SessionResult second = Run(f8);
  EXPECT_EQ(second.exitCode, 0) << FailureText(second);
  EXPECT_LT(MenuPosition(second, "SATA Device 2 HDD"), MenuPosition(second, "SATA Device 0 HDD"))
      << second.consoleText;
  EXPECT_EQ(ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid), order);
  EXPECT_EQ(ReadVariable(u"BootOrder"), bootOrder);
}

}  // namespace
}  // namespace vexo::sim
