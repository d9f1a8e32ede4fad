// Scripted boots in virtual time: the driver's start-up with the real post manager and console
// watch, the boot flow with stand-ins only for setup and for starting an option.
#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Clock.h"
#include "Platform.h"
#include "Simulator.h"
#include "RefusedVariableWrites.h"
#include "boot/flow/BootFlowStateProtocol.h"
#include "bootopt/BoardVariableList.h"
#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/events/BootEventProtocols.h"
#include "boot/events/SetupVariableAccess.h"
#include "boot/security/SetupPasswords.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextPopupState.h"
#include "hii/HiiHost.h"

namespace vexo {
namespace {

constexpr EFI_GUID kBootFlowGuid = {0xef152fb4, 0x7b2f, 0x427d, {0xbd, 0xb4, 0x7e, 0x0a, 0x05, 0x82, 0x6e, 0x64}};
constexpr UINT32 kStored = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The board's boot-password policy: byte 0 set and byte 69 clear leave the prompt to
// "CheckUserPSW".
UINT8 gPolicyAskOnRequest[kPolicyAlwaysAskByte + 1] = {1};

// What the boot did, seen from the stand-ins.
struct Seen {
  // Option numbers in the order they were tried, failed ones included; launchMicros runs parallel
  // to it with the virtual time of each try.
  std::vector<UINT16> launched;
  std::vector<UINT64> launchMicros;
  int setups = 0;
  UINT64 postStateAtSetup = 0;
  UINT32 bootFlowAtSetup = 0;
  // The launch fields below hold single values and are overwritten on each try, so after several
  // tries they describe the last one.
  bool bootNextLeftAtLaunch = false;
  UINT8 quietBootAtLaunch = 0;
  UINT64 postStateAtLaunch = 0;
  // The default matches no option these tests create, so each launch fails unless a test picks
  // one.
  UINT16 bootsFor = 0xFFFF;  // the option that boots for good
  int boardSetupEntries = 0;  // calls of the board's before-setup routine
  bool variableAccessAtLaunch = false;
} gSeen;

[[noreturn]] void PowerOff() {
  gRT->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  // Backs up the noreturn promise: should ResetSystem come back, the exception still ends the
  // boot.
  throw host::PlatformReset{EfiResetShutdown, EFI_SUCCESS};
}

EFI_STATUS TestSetup() {
  ++gSeen.setups;
  gSeen.postStateAtSetup = gPostState;
  // The in-memory condition is only the fallback; a stored "BootFlow" variable that can be read
  // replaces it below.
  gSeen.bootFlowAtSetup = gBootFlow.Condition;
  UINT32 stored = 0;
  UINTN size = sizeof(stored);
  if (!EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"BootFlow"), const_cast<EFI_GUID *>(&kBootFlowGuid), nullptr,
                                  &size, &stored))) {
    gSeen.bootFlowAtSetup = stored;
  }
  PowerOff();
}

EFI_STATUS TestPrepareEngine() { return EFI_SUCCESS; }

EFI_STATUS TestLaunch(UINT16 Option, const UINT16 *, UINTN) {
  gSeen.launched.push_back(Option);
  gSeen.launchMicros.push_back(host::Platform::Current()->GetClock().NowMicros());
  UINT16 next = 0;
  // Two bytes are enough for a proper BootNext and also for the one-byte variant, so both are
  // reported as still present.
  UINTN size = sizeof(next);
  gSeen.bootNextLeftAtLaunch = !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"BootNext"),
                                                           const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr,
                                                           &size, &next));
  gSeen.quietBootAtLaunch = gPostManager.QuietBoot;
  VOID *access = nullptr;
  gSeen.variableAccessAtLaunch = !EFI_ERROR(
      gBS->LocateProtocol(const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID), nullptr, &access));
  gSeen.postStateAtLaunch = gPostState;
  if (Option == gSeen.bootsFor) PowerOff();
  // The failure makes the boot flow go on to its next option, which is how the tests observe the
  // order of tries.
  return EFI_NOT_FOUND;
}

// Option lookup is the real one, so the Boot#### variables have to be well formed even though
// nothing is actually started.
const BootFlowRoutines kTestFlow = {TestSetup, TestPrepareEngine, FindBootOption, TestLaunch};

// The protocol member takes a function without arguments, so each set of routines needs a wrapper
// of its own.
EFI_STATUS EFIAPI RunTestBootFlow() { return RunBootFlowWith(kTestFlow); }

// The driver's own setup entry: its hooks, the text stand-in and the text boot menu.
const BootFlowRoutines kRealSetupFlow = {EnterSetupOrTextFallback, TestPrepareEngine, FindBootOption, TestLaunch};
EFI_STATUS EFIAPI RunRealSetupBootFlow() { return RunBootFlowWith(kRealSetupFlow); }

// The board's setup-entry protocol, counting its before-setup calls.
VOID EFIAPI CountBoardSetupEntry() { ++gSeen.boardSetupEntries; }
// Only the before-setup slot is filled; the null slots stand for calls the board does not provide.
BoardSetupEntryProtocol gBoardSetupEntry = {nullptr, CountBoardSetupEntry, nullptr, nullptr};

// The setup data of the board's variable list stands in for the firmware-volume file.
std::vector<UINT8> gBoardSetupData;

// The entries are positional and have to stay in the order of the StartupRoutines members. The
// setup data is kept in a global vector because gForms holds a bare pointer into it for the whole
// boot.
const StartupRoutines kTestStartup = {
    AllocateScreenBuffers,
    [](EFI_HANDLE) {
      gBoardSetupData = test::BoardVariableSetupData();
      gForms.SetupData = gBoardSetupData.data();
      gForms.SetupDataSize = gBoardSetupData.size();
      return EFI_SUCCESS;
    },
    [] {
      gForms.PostManagerRecord = AllocateZeroPool(sizeof(ProgressBarRecord));
      ParseSetupDataHeader();
    },
    [](VariableCacheEntry *) { return EFI_SUCCESS; },
    PostManagerInterface,
    [] {},
    []() -> VOID * { return nullptr; },
    RegisterConsoleNotifications,
};

// An active load option with an empty device path.
std::vector<UINT8> LoadOption(const std::u16string &description, UINT32 attributes = LOAD_OPTION_ACTIVE) {
  // The fixed head of a load option is 4 attribute bytes and a 2-byte path length, little-endian.
  // Only the low attribute byte is filled in, so flags above bit 7 would be lost.
  std::vector<UINT8> bytes(6);
  bytes[0] = (UINT8)attributes;
  bytes[4] = 4;  // FilePathListLength
  // UTF-16 with its terminator, low byte first. "Next" takes 10 bytes, so the whole option has 6 +
  // 10 + 4 = 20.
  for (char16_t c : description + u'\0') {
    bytes.push_back((UINT8)c);
    bytes.push_back((UINT8)(c >> 8));
  }
  // The end-of-path node: type 0x7F, subtype 0xFF and its own length of 4, matching the path
  // length stored above.
  for (UINT8 b : {0x7F, 0xFF, 0x04, 0x00}) bytes.push_back(b);
  return bytes;
}

struct Variable {
  std::u16string name;
  // Only the pointer is kept, so the GUID has to live until the boot has stored the variable; the
  // constants used here do.
  const EFI_GUID *guid;
  std::vector<UINT8> bytes;
};

class BootFlowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = {};
    // A folder of its own: the same test may run in another build tree at the same time.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-bootflow-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so dir can be taken from the string only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    options.nvramPath = (dir / "nvram.bin").string();
    options.screenshotDir = (dir / "shots").string();
    options.usbDirs = {(dir / "usb").string()};
    std::filesystem::create_directories(dir / "usb");
    options.boardPath.clear();  // no board image: the front end below stands in for the board's
    // Runs inside the simulated boot, not during SetUp. It captures the fixture, so variables and
    // switches a test sets before Run take effect. The order counts: store contents and protocols
    // first, then HII and fresh state, and the front end last because it reads them all.
    options.hostDrivers.push_back([this](EFI_HANDLE image, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
      for (const Variable &v : variables) {
        EFI_STATUS status = st->RuntimeServices->SetVariable(const_cast<CHAR16 *>(v.name.c_str()),
                                                             const_cast<EFI_GUID *>(v.guid), kStored, v.bytes.size(),
                                                             const_cast<UINT8 *>(v.bytes.data()));
        if (EFI_ERROR(status)) return status;
      }
      if (!refuseDeletesOf.empty()) {
        // Installed after the variables have been written, so that the refusal acts on the boot
        // under test and not on its preparation.
        test::RefusedVariableWrites::Install(st->RuntimeServices, refuseDeletesOf,
                                             test::RefusedVariableWrites::Refuse::Deletes);
      }
      if (bootPasswordOnRequestOnly) {
        EFI_HANDLE handle = nullptr;
        st->BootServices->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&BOOT_PASSWORD_POLICY_PROTOCOL_GUID),
                                                   EFI_NATIVE_INTERFACE, gPolicyAskOnRequest);
      }
      EFI_STATUS status = host::InstallHii(*host::Platform::Current());
      if (EFI_ERROR(status)) return status;
      // The driver's globals outlive a session in the same test process, so without these resets a
      // second boot would start with the state of the first.
      ResetEngineState();
      ResetTextEngineState();
      ResetFormsState();
      ResetBootFlowState();
      gPostManagerProtocol.RunBootFlow = realSetupEntry ? RunRealSetupBootFlow : RunTestBootFlow;
      if (realSetupEntry) {
        EFI_HANDLE handle = nullptr;
        st->BootServices->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&BOARD_SETUP_ENTRY_PROTOCOL_GUID),
                                                   EFI_NATIVE_INTERFACE, &gBoardSetupEntry);
      }
      return ModuleEntryWith(kTestStartup, image, st);
    });
  }
  void TearDown() override {
    // The protocol is a global, so the real boot flow is put back for tests that run later in this
    // process.
    gPostManagerProtocol.RunBootFlow = RunBootFlow;
    std::filesystem::remove_all(dir);
  }

  void BootOrder(std::vector<UINT16> order, UINT16 timeout) {
    std::vector<UINT8> bytes;
    for (UINT16 n : order) {
      // Little-endian option numbers: {3, 1} becomes the bytes 03 00 01 00.
      bytes.push_back((UINT8)n);
      bytes.push_back((UINT8)(n >> 8));
      // Builds the name from a single digit, so option numbers have to be 0 to 9: 3 gives
      // "Boot0003".
      variables.push_back({u"Boot000" + std::u16string(1, u'0' + n), &EFI_GLOBAL_VARIABLE, LoadOption(u"Option")});
    }
    variables.push_back({u"BootOrder", &EFI_GLOBAL_VARIABLE, bytes});
    // "Timeout" has to stay the last variable added here, because the missing-timeout test removes
    // it with pop_back.
    variables.push_back({u"Timeout", &EFI_GLOBAL_VARIABLE, {(UINT8)timeout, (UINT8)(timeout >> 8)}});
  }

  // The session ends shortly after the script; the last line keeps it alive past every wait.
  sim::SessionResult Run(const std::string &script) {
    sim::SessionResult r = sim::RunScriptedSession(options, script + "+20s wait\n");
    // Appended rather than replaced, so after two runs in one test the failure text shows both
    // logs.
    for (const std::string &line : r.log) log += line + "\n";
    return r;
  }

  // "OzrVynSetup" with the two passwords in their stored form (nullptr: not set).
  void Passwords(const char16_t *user, const char16_t *admin) {
    // Zeroed first, so a password that is not given stays all zero in the record. The whole
    // structure is stored as raw bytes under the engine's variable.
    EngineSetupRecord record{};
    if (user != nullptr) {
      ASSERT_EQ(EncodePasswordField(user, kPasswordChars, record.UserPassword), EFI_SUCCESS);
    }
    if (admin != nullptr) {
      ASSERT_EQ(EncodePasswordField(admin, kPasswordChars, record.AdminPassword), EFI_SUCCESS);
    }
    const auto *bytes = reinterpret_cast<const UINT8 *>(&record);
    variables.push_back({u"OzrVynSetup", &kEngineSetupVariableGuid, std::vector<UINT8>(bytes, bytes + sizeof(record))});
  }

  std::filesystem::path dir;
  sim::SimOptions options;
  std::vector<Variable> variables;
  std::string log;
  std::u16string refuseDeletesOf;          // a variable whose delete the flash refuses
  bool bootPasswordOnRequestOnly = false;  // the board asks the boot password only on request
  bool realSetupEntry = false;             // setup through the driver's own entry, not a stand-in
};

TEST_F(BootFlowSession, TimeoutBootsTheFirstOption) {
  BootOrder({3, 1}, 3);
  gSeen.bootsFor = 3;
  Run("");
  ASSERT_EQ(gSeen.launched, std::vector<UINT16>{3}) << log;
  // Virtual time: 3 s is the timeout, and the upper bound of 4 s leaves less than a second for
  // everything else in the boot.
  EXPECT_GE(gSeen.launchMicros[0], 3'000'000u);
  EXPECT_LT(gSeen.launchMicros[0], 4'000'000u);
  EXPECT_EQ(gSeen.setups, 0);
  EXPECT_EQ(gSeen.postStateAtLaunch, static_cast<UINT64>(PostState::Booting));
}

TEST_F(BootFlowSession, MissingTimeoutWaitsTenSecondsAndZeroDoesNotWait) {
  BootOrder({1}, 0);
  gSeen.bootsFor = 1;
  Run("");
  ASSERT_EQ(gSeen.launched.size(), 1u) << log;
  EXPECT_LT(gSeen.launchMicros[0], 1'000'000u);

  // Clears what the first boot recorded, which also resets bootsFor, so it is set again below.
  gSeen = {};
  gSeen.bootsFor = 1;
  variables.pop_back();  // no "Timeout": 10 s, on a fresh store
  // The first run stored a "Timeout" of 0 in the old file. Reusing that store would bring it back
  // although the list no longer has it.
  options.nvramPath = (dir / "fresh.bin").string();
  Run("");
  ASSERT_EQ(gSeen.launched.size(), 1u) << log;
  EXPECT_GE(gSeen.launchMicros[0], 10'000'000u);
}

struct SetupKey {
  // Becomes part of the test's name, where only letters, digits and underscores work, hence "Dot"
  // for the full stop.
  const char *name;
  const char *script;
  bool requestsSetup;
};

class SetupKeys : public BootFlowSession, public ::testing::WithParamInterface<SetupKey> {};

TEST_P(SetupKeys, RequestSetupOnlyWithoutModifiers) {
  // The 5 s timeout leaves the key at 1 s well inside the wait. A key that is not accepted lets
  // the timeout run out, and option 1 boots.
  BootOrder({1}, 5);
  gSeen.bootsFor = 1;
  Run(GetParam().script);
  EXPECT_EQ(gSeen.setups, GetParam().requestsSetup ? 1 : 0) << log;
  if (GetParam().requestsSetup) {
    EXPECT_TRUE(gSeen.launched.empty());
    EXPECT_EQ(gSeen.postStateAtSetup, static_cast<UINT64>(PostState::Setup));
  } else {
    EXPECT_EQ(gSeen.launched, std::vector<UINT16>{1});
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupKeys,
                         ::testing::Values(SetupKey{"Del", "+1s key Del\n", true},
                                           SetupKey{"F2", "+1s key F2\n", true},
                                           SetupKey{"Dot", "+1s type \".\"\n", true},
                                           SetupKey{"ShiftF2", "+1s key Shift+F2\n", false},
                                           SetupKey{"Letter", "+1s type \"x\"\n", false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(BootFlowSession, F8AsksForTheBootMenu) {
  BootOrder({1}, 5);
  Run("+1s key F8\n");
  EXPECT_EQ(gSeen.setups, 1) << log;
  EXPECT_EQ(gSeen.postStateAtSetup, static_cast<UINT64>(PostState::BootMenu));
  // The menu request is told from a plain setup request by this condition as well as by the post
  // state; both end in the same setup routine.
  EXPECT_EQ(gSeen.bootFlowAtSetup, Condition::BootMenu);
  EXPECT_TRUE(gSeen.launched.empty());
}

TEST_F(BootFlowSession, BootNextIsTriedOnceAndDeletedFirst) {
  BootOrder({3, 1}, 0);
  variables.push_back({u"Boot0002", &EFI_GLOBAL_VARIABLE, LoadOption(u"Next")});
  variables.push_back({u"BootNext", &EFI_GLOBAL_VARIABLE, {2, 0}});
  gSeen.bootsFor = 1;
  Run("");
  // Boot0002 is not in BootOrder, so its only way into the list is BootNext. With 2 and 3 failing,
  // a variable that survived could bring option 2 up again; it appears once.
  EXPECT_EQ(gSeen.launched, (std::vector<UINT16>{2, 3, 1})) << log;
  EXPECT_FALSE(gSeen.bootNextLeftAtLaunch);
}

TEST_F(BootFlowSession, BootNextOfOneByteStaysAndIsNotBooted) {
  BootOrder({3}, 0);
  // A single byte is not a valid option number, which takes two. The variable is passed over and
  // also not deleted.
  variables.push_back({u"BootNext", &EFI_GLOBAL_VARIABLE, {2}});
  gSeen.bootsFor = 3;
  Run("");
  EXPECT_EQ(gSeen.launched, std::vector<UINT16>{3}) << log;
  EXPECT_TRUE(gSeen.bootNextLeftAtLaunch);
}

// A BootNext that stays would be booted again on every pass and every reset.
TEST_F(BootFlowSession, BootNextThatCannotBeDeletedIsNotBooted) {
  BootOrder({3, 1}, 0);
  variables.push_back({u"Boot0002", &EFI_GLOBAL_VARIABLE, LoadOption(u"Next")});
  variables.push_back({u"BootNext", &EFI_GLOBAL_VARIABLE, {2, 0}});
  // Makes the delete fail while reads and ordinary writes still work, so the flow sees a valid
  // BootNext it cannot get rid of.
  refuseDeletesOf = u"BootNext";
  gSeen.bootsFor = 1;
  Run("");
  EXPECT_EQ(gSeen.launched, (std::vector<UINT16>{3, 1})) << log;
  EXPECT_TRUE(gSeen.bootNextLeftAtLaunch);
}

// The gates of the boot flow itself: the fast path is handed back rather than booting past an
// unasked user password, and setup stays shut at the user's limited access.
struct FlowGate {
  const char *name;
  const char16_t *user;
  const char16_t *admin;
  bool fastBoot;
  const char *script;
  std::vector<UINT16> launched;
  int setups;
};

// GoogleTest finds this by argument-dependent lookup and prints the gate's name; otherwise it
// would dump the structure's raw bytes.
void PrintTo(const FlowGate &gate, std::ostream *os) { *os << gate.name; }

class FlowGates : public BootFlowSession, public ::testing::WithParamInterface<FlowGate> {};

TEST_P(FlowGates, OnlyWhatTheAccessAllows) {
  const FlowGate &gate = GetParam();
  BootOrder({3, 1}, 5);
  if (gate.user != nullptr || gate.admin != nullptr) Passwords(gate.user, gate.admin);
  if (gate.fastBoot) {
    // The condition is stored as a 4-byte little-endian value with FastBoot in the lowest byte.
    variables.push_back({u"BootFlow", &kBootFlowGuid, {Condition::FastBoot, 0, 0, 0}});
    // With this policy the password prompt is left out unless requested, so a user password can be
    // set and still unasked when the fast path is reached.
    bootPasswordOnRequestOnly = true;
  }
  gSeen.bootsFor = 3;
  Run(gate.script);
  EXPECT_EQ(gSeen.launched, gate.launched) << log;
  EXPECT_EQ(gSeen.setups, gate.setups) << log;
}

// In the last two rows the password is typed at 1 s, confirmed 100 ms later, and Del follows after
// another second. The user's password gives limited access, so Del has no effect and option 3
// boots; the administrator's opens setup and nothing is launched. The hand-back row expects
// neither a launch nor setup.
INSTANTIATE_TEST_SUITE_P(
    Gates, FlowGates,
    ::testing::Values(FlowGate{"FastBootWithoutPassword", nullptr, nullptr, true, "", {3}, 0},
                      FlowGate{"FastBootWithUnaskedUserPasswordHandsBack", u"user1", nullptr, true, "", {}, 0},
                      FlowGate{"SetupAtLimitedAccessIsRefused", u"user1", u"admin1", false,
                               "+1s type \"user1\"\n+100ms key Enter\n+1s key Del\n", {3}, 0},
                      FlowGate{"SetupAtFullAccessOpens", u"user1", u"admin1", false,
                               "+1s type \"admin1\"\n+100ms key Enter\n+1s key Del\n", {}, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// Entering setup runs the before-setup hook (the board's call among its routines) and the
// session's setup-entered hook (the variable-access protocol), then the boot goes on.
TEST_F(BootFlowSession, SetupEntryRaisesTheSetupHooks) {
  BootOrder({3}, 5);
  // Selects both the flow with the driver's own setup entry and the counting board protocol; it is
  // read when the boot starts, so it has to be set before Run.
  realSetupEntry = true;
  gSeen.bootsFor = 3;
  // Esc on the first page asks "Exit Without Saving"; Enter answers Ok.
  Run("+1s key Del\n+2s key Esc\n+500ms key Enter\n");
  EXPECT_EQ(gSeen.boardSetupEntries, 1) << log;
  // Recorded at launch, so it shows that the protocol installed on entering setup is still there
  // when the option is tried.
  EXPECT_TRUE(gSeen.variableAccessAtLaunch);
  EXPECT_EQ(gSeen.launched, std::vector<UINT16>{3}) << log;
}

TEST_F(BootFlowSession, EveryOptionFailingEndsInSetup) {
  BootOrder({3, 1}, 0);
  // bootsFor keeps its default, so both options return a failure and the flow runs out of choices
  // without any key being pressed.
  Run("");
  EXPECT_EQ(gSeen.launched, (std::vector<UINT16>{3, 1})) << log;
  EXPECT_EQ(gSeen.setups, 1);
}

struct QuietCase {
  const char *name;
  UINTN size;
  UINT8 byte80;
  UINT8 expected;
};

class QuietBoot : public BootFlowSession, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietBoot, ByteEightyChoosesTheLogo) {
  BootOrder({1}, 0);
  std::vector<UINT8> engine(GetParam().size, 0);
  // The guard keeps the write inside the shorter arrays. In those rows byte80 is 1 but never
  // reaches the variable.
  if (engine.size() > 80) engine[80] = GetParam().byte80;
  variables.push_back({u"OzrVynSetup", &kEngineSetupVariableGuid, engine});
  gSeen.bootsFor = 1;
  Run("");
  ASSERT_EQ(gSeen.launched.size(), 1u) << log;
  EXPECT_EQ(gSeen.quietBootAtLaunch, GetParam().expected);
}

// Byte 80 exists only from a size of 81. The rows of 80 and 79 bytes are expected to read as 0, so
// a short variable gives the same result as the setting switched off.
INSTANTIATE_TEST_SUITE_P(Variable, QuietBoot,
                         ::testing::Values(QuietCase{"QuietOn", 81, 1, 1}, QuietCase{"QuietOff", 81, 0, 0},
                                           QuietCase{"Short80", 80, 1, 0}, QuietCase{"Short79", 79, 1, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vexo
