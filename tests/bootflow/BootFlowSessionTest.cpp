// Scripted boots in virtual time: the driver's start-up with the real post manager and console
// watch, the boot flow with stand-ins only for setup and for starting an option.
#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Clock.h"
#include "Platform.h"
#include "Simulator.h"
#include "bootopt/BoardVariableList.h"
#include "boot/flow/BootFlow.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostManagerProtocol.h"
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

constexpr EFI_GUID kEngineSetupGuid = {0xc811fa38, 0x42c8, 0x4579, {0xa9, 0xbb, 0x60, 0xe9, 0x4e, 0xdd, 0xfb, 0x34}};
constexpr EFI_GUID kBootFlowGuid = {0xef152fb4, 0x7b2f, 0x427d, {0xbd, 0xb4, 0x7e, 0x0a, 0x05, 0x82, 0x6e, 0x64}};
constexpr UINT32 kStored = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// What the boot did, seen from the stand-ins.
struct Seen {
  std::vector<UINT16> launched;
  std::vector<UINT64> launchMicros;
  int setups = 0;
  UINT64 postStateAtSetup = 0;
  UINT32 bootFlowAtSetup = 0;
  bool bootNextLeftAtLaunch = false;
  UINT8 quietBootAtLaunch = 0;
  UINT64 postStateAtLaunch = 0;
  UINT16 bootsFor = 0xFFFF;  // the option that boots for good
} gSeen;

[[noreturn]] void PowerOff() {
  gRT->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  throw host::PlatformReset{EfiResetShutdown, EFI_SUCCESS};
}

EFI_STATUS TestSetup() {
  ++gSeen.setups;
  gSeen.postStateAtSetup = gPostState;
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
  UINTN size = sizeof(next);
  gSeen.bootNextLeftAtLaunch = !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"BootNext"),
                                                           const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr,
                                                           &size, &next));
  gSeen.quietBootAtLaunch = gPostManager.QuietBoot;
  gSeen.postStateAtLaunch = gPostState;
  if (Option == gSeen.bootsFor) PowerOff();
  return EFI_NOT_FOUND;
}

const BootFlowRoutines kTestFlow = {TestSetup, TestPrepareEngine, FindBootOption, TestLaunch};

EFI_STATUS EFIAPI RunTestBootFlow() { return RunBootFlowWith(kTestFlow); }

// The setup data of the board's variable list stands in for the firmware-volume file.
std::vector<UINT8> gBoardSetupData;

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
  std::vector<UINT8> bytes(6);
  bytes[0] = (UINT8)attributes;
  bytes[4] = 4;  // FilePathListLength
  for (char16_t c : description + u'\0') {
    bytes.push_back((UINT8)c);
    bytes.push_back((UINT8)(c >> 8));
  }
  for (UINT8 b : {0x7F, 0xFF, 0x04, 0x00}) bytes.push_back(b);
  return bytes;
}

struct Variable {
  std::u16string name;
  const EFI_GUID *guid;
  std::vector<UINT8> bytes;
};

class BootFlowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen = {};
    dir = std::filesystem::temp_directory_path() /
          ("vexo-bootflow-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    options.nvramPath = (dir / "nvram.bin").string();
    options.screenshotDir = (dir / "shots").string();
    options.usbDirs = {(dir / "usb").string()};
    std::filesystem::create_directories(dir / "usb");
    options.boardPath.clear();  // no board image: the front end below stands in for the board's
    options.hostDrivers.push_back([this](EFI_HANDLE image, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
      for (const Variable &v : variables) {
        EFI_STATUS status = st->RuntimeServices->SetVariable(const_cast<CHAR16 *>(v.name.c_str()),
                                                             const_cast<EFI_GUID *>(v.guid), kStored, v.bytes.size(),
                                                             const_cast<UINT8 *>(v.bytes.data()));
        if (EFI_ERROR(status)) return status;
      }
      EFI_STATUS status = host::InstallHii(*host::Platform::Current());
      if (EFI_ERROR(status)) return status;
      ResetEngineState();
      ResetTextEngineState();
      ResetFormsState();
      ResetBootFlowState();
      gPostManagerProtocol.RunBootFlow = RunTestBootFlow;
      return ModuleEntryWith(kTestStartup, image, st);
    });
  }
  void TearDown() override {
    gPostManagerProtocol.RunBootFlow = RunBootFlow;
    std::filesystem::remove_all(dir);
  }

  void BootOrder(std::vector<UINT16> order, UINT16 timeout) {
    std::vector<UINT8> bytes;
    for (UINT16 n : order) {
      bytes.push_back((UINT8)n);
      bytes.push_back((UINT8)(n >> 8));
      variables.push_back({u"Boot000" + std::u16string(1, u'0' + n), &EFI_GLOBAL_VARIABLE, LoadOption(u"Option")});
    }
    variables.push_back({u"BootOrder", &EFI_GLOBAL_VARIABLE, bytes});
    variables.push_back({u"Timeout", &EFI_GLOBAL_VARIABLE, {(UINT8)timeout, (UINT8)(timeout >> 8)}});
  }

  // The session ends shortly after the script; the last line keeps it alive past every wait.
  sim::SessionResult Run(const std::string &script) {
    sim::SessionResult r = sim::RunScriptedSession(options, script + "+20s wait\n");
    for (const std::string &line : r.log) log += line + "\n";
    return r;
  }

  std::filesystem::path dir;
  sim::SimOptions options;
  std::vector<Variable> variables;
  std::string log;
};

TEST_F(BootFlowSession, TimeoutBootsTheFirstOption) {
  BootOrder({3, 1}, 3);
  gSeen.bootsFor = 3;
  Run("");
  ASSERT_EQ(gSeen.launched, std::vector<UINT16>{3}) << log;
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

  gSeen = {};
  gSeen.bootsFor = 1;
  variables.pop_back();  // no "Timeout": 10 s, on a fresh store
  options.nvramPath = (dir / "fresh.bin").string();
  Run("");
  ASSERT_EQ(gSeen.launched.size(), 1u) << log;
  EXPECT_GE(gSeen.launchMicros[0], 10'000'000u);
}

struct SetupKey {
  const char *name;
  const char *script;
  bool requestsSetup;
};

class SetupKeys : public BootFlowSession, public ::testing::WithParamInterface<SetupKey> {};

TEST_P(SetupKeys, RequestSetupOnlyWithoutModifiers) {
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
  EXPECT_EQ(gSeen.bootFlowAtSetup, Condition::BootMenu);
  EXPECT_TRUE(gSeen.launched.empty());
}

TEST_F(BootFlowSession, BootNextIsTriedOnceAndDeletedFirst) {
  BootOrder({3, 1}, 0);
  variables.push_back({u"Boot0002", &EFI_GLOBAL_VARIABLE, LoadOption(u"Next")});
  variables.push_back({u"BootNext", &EFI_GLOBAL_VARIABLE, {2, 0}});
  gSeen.bootsFor = 1;
  Run("");
  EXPECT_EQ(gSeen.launched, (std::vector<UINT16>{2, 3, 1})) << log;
  EXPECT_FALSE(gSeen.bootNextLeftAtLaunch);
}

TEST_F(BootFlowSession, BootNextOfOneByteStaysAndIsNotBooted) {
  BootOrder({3}, 0);
  variables.push_back({u"BootNext", &EFI_GLOBAL_VARIABLE, {2}});
  gSeen.bootsFor = 3;
  Run("");
  EXPECT_EQ(gSeen.launched, std::vector<UINT16>{3}) << log;
  EXPECT_TRUE(gSeen.bootNextLeftAtLaunch);
}

TEST_F(BootFlowSession, EveryOptionFailingEndsInSetup) {
  BootOrder({3, 1}, 0);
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
  if (engine.size() > 80) engine[80] = GetParam().byte80;
  variables.push_back({u"OzrVynSetup", &kEngineSetupGuid, engine});
  gSeen.bootsFor = 1;
  Run("");
  ASSERT_EQ(gSeen.launched.size(), 1u) << log;
  EXPECT_EQ(gSeen.quietBootAtLaunch, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Variable, QuietBoot,
                         ::testing::Values(QuietCase{"QuietOn", 81, 1, 1}, QuietCase{"QuietOff", 81, 0, 0},
                                           QuietCase{"Short80", 80, 1, 0}, QuietCase{"Short79", 79, 1, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vexo
