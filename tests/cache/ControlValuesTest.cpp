// Control values against their stores and drivers: the re-read from a UEFI variable and from a
// driver's varstore, the refresh event's re-read, the defaults of driver varstores, an ACTION's
// configuration string and the CHANGED notice.
#include "CacheWorld.h"
#include "engine/cache/VarStoreConfig.h"
#include "engine/cache/VariableStores.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/merge/PendingCacheRoutines.h"

namespace vexo::test {
namespace {

// One callback as the driver received it, with the question so that calls for different controls
// can be told apart.
struct Call {
  EFI_BROWSER_ACTION action;
  EFI_QUESTION_ID question;
  UINT8 type;
  UINT64 value;
};

// Variable 16 ("VarQ") lives in the driver's buffer varstore 3 and is reached by config routing.
constexpr UINT32 kRoutedIndex = 16;
// Stores 1 and 2 and questions 1 to 4 belong to CacheWorld, so the added ones continue from there.
constexpr EFI_VARSTORE_ID kRoutedStore = 3;
constexpr EFI_QUESTION_ID kRoutedQuestion = 5;
constexpr EFI_QUESTION_ID kActionQuestion = 6;

// Adds to the base form set a question held in the driver's own varstore and an ACTION, and logs
// callbacks while accepting them all.
class ControlValues : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    onCallback = [this](EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, UINT8 type, EFI_IFR_TYPE_VALUE *value,
                        EFI_BROWSER_ACTION_REQUEST *) {
      // Only a 64-bit value is logged whole; for other types the low byte is kept, which is enough
      // for the one-byte questions here.
      calls.push_back({action, question, type, value->u64 & (type == EFI_IFR_TYPE_NUM_SIZE_64 ? ~0ull : 0xFF)});
      return EFI_SUCCESS;
    };
  }

  void BuildVarStores(fwbuild::IfrBuilder &b) override {
    // The name, GUID and size must match variable 16 of the list, whose name comes from 'A' + 16 =
    // 'Q'.
    b.VarStore(kCacheVarGuid, kRoutedStore, 2, "VarQ");
  }
  // The form set is built before its strings: the ACTION names the id the string then gets.
  void AddStrings(fwbuild::StringPackageBuilder &s) override { EXPECT_EQ(s.Add(u"placeholder"), configString); }

  void BuildForms(fwbuild::IfrBuilder &b) override {
    CacheWorld::BuildForms(b);
    EFI_IFR_TYPE_VALUE seven{}, eight{};
    seven.u8 = 7;
    eight.u8 = 8;
    // Defaults 7 and 8 differ from each other and from the stored values used below, so a result
    // shows its source.
    b.Numeric(CacheQuestion(kRoutedQuestion, 0, kRoutedStore), EFI_IFR_NUMERIC_SIZE_1, 0, 20, 1, fwbuild::Scope::Open)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, seven)
        .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, eight)
        .End();
    b.Action(CacheQuestion(kActionQuestion, 0, 0), configString);
  }

  // The order matters: Setup is stored first, the driver's buffer can be added only once
  // StartEngine has created the driver, and EnterSetup then reads both. The change flag and the
  // log are cleared last, so that tests see only their own effects.
  void Start(UINT8 Setup0, UINT8 Routed0) {
    Store(0, std::vector<UINT8>(kSetupSize, Setup0));
    StartEngine();
    driver_->AddBufferStore(kCacheVarGuid, u"VarQ", {Routed0, 0});
    EnterSetup();
    gSettingsChanged = 0;
    calls.clear();
  }

  std::vector<Call> calls;
  // The id that follows the one StartEngine's first string takes; adding a string ahead of it
  // would shift it, and AddStrings checks this.
  EFI_STRING_ID configString = 2;
};

TEST_F(ControlValues, ReadControlValueTakesAChangedValueFromEitherStoreQuietly) {
  Start(5, 2);
  // Confirms that the routed variable takes the driver's path; otherwise the test would cover one
  // kind of store twice.
  ASSERT_FALSE(UsesUefiVariableServices(kRoutedIndex, VariableRecord(kRoutedIndex)));
  ASSERT_EQ(WorkingByte(kRoutedIndex, 0), 2);
  // Both stores change behind the cache, which still holds 5 and 2 until the questions are read
  // again.
  Store(0, std::vector<UINT8>(kSetupSize, 9));
  (*driver_->Store(kCacheVarGuid, u"VarQ"))[0] = 4;

  EXPECT_EQ(ReadControlValue(ControlOf(1)), EFI_SUCCESS);
  EXPECT_EQ(ReadControlValue(ControlOf(kRoutedQuestion)), EFI_SUCCESS);
  EXPECT_EQ(WorkingByte(0, 0), 9);
  EXPECT_EQ(WorkingByte(0, 1), 5);  // only the question's own bytes are taken
  EXPECT_EQ(WorkingByte(kRoutedIndex, 0), 4);
  // Taking over a stored value does not count as a user's edit, so no unsaved change is flagged.
  EXPECT_EQ(gSettingsChanged, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ReadControlValue(nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(ControlValues, AnUnchangedInteractiveValueIsRetrievedAndTheRefreshEventSendsAChange) {
  // Set before Start, which builds the forms from it.
  interactiveFlags = EFI_IFR_FLAG_CALLBACK;
  Start(5, 2);
  // Cache and store both hold 5, so there is nothing to take over and the driver gets a RETRIEVE
  // with that value.
  EXPECT_EQ(ReadControlValue(ControlOf(1)), EFI_SUCCESS);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_RETRIEVE);
  EXPECT_EQ(calls[0].value, 5u);

  // The refresh event works on its copy of the control head.
  calls.clear();
  Store(0, std::vector<UINT8>(kSetupSize, 9));
  const SetupControl head = *ControlOf(1);
  // The store went from 5 to 9, so the driver is asked with CHANGING about 9 and, as it accepts,
  // told with CHANGED.
  RefreshControlValue(&head);
  EXPECT_EQ(WorkingByte(0, 0), 9);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_CHANGING);
  EXPECT_EQ(calls[0].value, 9u);
  EXPECT_EQ(calls[1].action, EFI_BROWSER_ACTION_CHANGED);
}

TEST_F(ControlValues, BuildDefaultsFromControlsWritesOnlyDriverVarstores) {
  Start(5, 2);
  struct Case {
    UINT32 flags;
    UINT8 routed;
  };
  // Flags 0 select the standard default 7, and 0x20 the manufacturing default 8.
  for (const Case &c : {Case{0, 7}, Case{0x20, 8}}) {
    VariableCacheEntry *copy = nullptr;
    ASSERT_EQ(BuildDefaultsFromControls(&copy, c.flags), EFI_SUCCESS);
    ASSERT_NE(copy, nullptr);
    UINT8 routed = 0, setup = 0;
    EXPECT_EQ(AccessCacheEntry(CacheOperation::Read, copy, kRoutedIndex, 0, 1, &routed), EFI_SUCCESS);
    EXPECT_EQ(AccessCacheEntry(CacheOperation::Read, copy, 0, 0, 1, &setup), EFI_SUCCESS);
    EXPECT_EQ(routed, c.routed);
    // Question 1 has a standard default of 3, so a 5 here shows that the default was not applied.
    EXPECT_EQ(setup, 5);  // a UEFI variable keeps its stored value
    // The array is allocated for the caller, who must release it with its count in each round.
    ReleaseCacheArray(&copy, CopyCount(copy));
  }
  EXPECT_EQ(BuildDefaultsFromControls(nullptr, 0), EFI_INVALID_PARAMETER);
}

TEST_F(ControlValues, RouteActionConfigSendsANonEmptyConfigurationString) {
  Start(5, 2);
  // Six bytes include the terminating zero of the language code.
  std::memcpy(gHiiStrings.EngineLanguage.data(), "en-US", 6);  // the language the string is read in
  SetupControl *action = ControlOf(kActionQuestion);
  ASSERT_NE(action, nullptr);
  const EFI_HII_HANDLE list = (EFI_HII_HANDLE)(UINTN)action->HiiHandle;

  // With an empty string the call succeeds and the driver is not reached.
  ASSERT_EQ(SetStringEveryLanguage(list, configString, u""), configString);
  EXPECT_EQ(RouteActionConfig(action), EFI_SUCCESS);
  EXPECT_TRUE(driver_->routeLog.empty());

  std::u16string config;
  // The header comes from the variable's own record, so the request is addressed to the driver's
  // VarQ store.
  ASSERT_EQ(BuildVariableConfigHdr(VariableRecord(kRoutedIndex), &config), EFI_SUCCESS);
  config += u"&OFFSET=0&WIDTH=2&VALUE=000c";
  ASSERT_EQ(SetStringEveryLanguage(list, configString, config.c_str()), configString);
  EXPECT_EQ(RouteActionConfig(action), EFI_SUCCESS);
  ASSERT_EQ(driver_->routeLog.size(), 1u);
  // VALUE is one hex number over two bytes, so 000c puts 0x0c into the first, low byte.
  EXPECT_EQ((*driver_->Store(kCacheVarGuid, u"VarQ"))[0], 0x0c);
  // The in-call marker must be cleared again once routing is done.
  EXPECT_EQ(gInConfigCall, 0);

  EXPECT_EQ(RouteActionConfig(ControlOf(1)), EFI_SUCCESS);  // not an ACTION: nothing to route
  EXPECT_EQ(RouteActionConfig(nullptr), EFI_UNSUPPORTED);
}

TEST_F(ControlValues, NotifyQuestionChangedReachesTheDriverWithCHANGED) {
  Start(5, 2);
  const EFI_HII_HANDLE list = (EFI_HII_HANDLE)(UINTN)ControlOf(1)->HiiHandle;
  // The value fills all eight bytes, so a truncation on the way to the driver would show; it is
  // sent as a 64-bit number although question 3 is one byte wide.
  EXPECT_EQ(NotifyQuestionChanged(list, 3, 0x1122334455667788ull), EFI_SUCCESS);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_CHANGED);
  EXPECT_EQ(calls[0].question, 3);
  EXPECT_EQ(calls[0].type, EFI_IFR_TYPE_NUM_SIZE_64);
  EXPECT_EQ(calls[0].value, 0x1122334455667788ull);
  EXPECT_EQ(gInCallback, 0);
  // A handle that belongs to no package list must give an error.
  EXPECT_NE(NotifyQuestionChanged((EFI_HII_HANDLE)(UINTN)0x5A5A, 3, 0), EFI_SUCCESS);
}

}  // namespace
}  // namespace vexo::test
