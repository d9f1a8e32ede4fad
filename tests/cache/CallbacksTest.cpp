// Config Access callbacks of an interactive question: CHANGING and CHANGED with the values the
// driver sees, returns or refuses, and the bounded context stack.
#include "CacheWorld.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"

namespace vexo::test {
namespace {

// One entry per driver callback, in the order the engine made them.
struct Call {
  EFI_BROWSER_ACTION action;
  UINT8 type;
  UINT8 value;
  UINT8 cached;  // the cache's value while the driver runs
};

// Puts question 1 under a driver whose reply each test sets through answerStatus and answerValue.
class Callbacks : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    // Must be set before StartEngine, because BuildForms reads it when it creates question 1.
    interactiveFlags = EFI_IFR_FLAG_CALLBACK;
    onCallback = [this](EFI_BROWSER_ACTION action, EFI_QUESTION_ID, UINT8 type, EFI_IFR_TYPE_VALUE *value,
                        EFI_BROWSER_ACTION_REQUEST *) {
      // Read before the reply is written, so it shows what the engine keeps in the cache during
      // the call.
      UINT8 cached = 0;
      ReadCachedValue(0, 0, 1, &cached, FALSE);
      calls.push_back({action, type, value->u8, cached});
      if (action != EFI_BROWSER_ACTION_CHANGING) return EFI_SUCCESS;
      value->u8 = answerValue;
      return answerStatus;
    };
    // Stored before setup is entered, so the working copy starts at 5 and not at the default 3.
    Store(0, std::vector<UINT8>(kSetupSize, 5));
    StartEngine();
    EnterSetup();
    // Drops callbacks made while starting, so tests count only their own.
    calls.clear();
  }

  // The user changes question 1 from 5 to 6.
  EFI_STATUS Change() {
    SetupControl *control = ControlOf(1);
    // The old value must be kept before the cache is overwritten, since a refusal restores it.
    KeepOldValue(control);
    const UINT8 six = 6;
    WriteCachedValue(0, 0, 1, &six);
    return CallControlCallback(control, 1, 0, kEngineActionChange);
  }

  std::vector<Call> calls;
  EFI_STATUS answerStatus = EFI_SUCCESS;
  UINT8 answerValue = 6;
};

TEST_F(Callbacks, TheDriverAcceptsAdjustsOrRefusesAChange) {
  struct Case {
    EFI_STATUS answer;
    UINT8 returned;
    UINT8 cachedAfter;
    bool changed;
  };
  // Starting from 5 with 6 entered: success stores the driver's 8 and sends CHANGED; EFI_NOT_FOUND
  // still stores its 7 but sends no CHANGED; EFI_ACCESS_DENIED ignores its 9 and returns to 5.
  const Case cases[] = {
      {EFI_SUCCESS, 8, 8, true},
      {EFI_NOT_FOUND, 7, 7, false},
      {EFI_ACCESS_DENIED, 9, 5, false},
  };
  for (const Case &c : cases) {
    const UINT8 five = 5;
    WriteCachedValue(0, 0, 1, &five);
    calls.clear();
    answerStatus = c.answer;
    answerValue = c.returned;
    const EFI_STATUS status = Change();
    EXPECT_EQ(status, c.changed ? EFI_SUCCESS : c.answer);
    EXPECT_EQ(WorkingByte(0, 0), c.cachedAfter);
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(calls.size(), c.changed ? 2u : 1u);
    EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_CHANGING);
    EXPECT_EQ(calls[0].type, EFI_IFR_TYPE_NUM_SIZE_8);
    EXPECT_EQ(calls[0].value, 6);   // the new value travels in the argument
    EXPECT_EQ(calls[0].cached, 5);  // while the cache holds the old one
    if (c.changed) {
      EXPECT_EQ(calls[1].action, EFI_BROWSER_ACTION_CHANGED);
      EXPECT_EQ(calls[1].value, c.returned);
    }
  }
}

TEST_F(Callbacks, FormOpenSendsAnUndefinedValue) {
  CallFormCallbacks(kEngineActionFormOpen);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, EFI_BROWSER_ACTION_FORM_OPEN);
  EXPECT_EQ(calls[0].type, EFI_IFR_TYPE_UNDEFINED);
  EXPECT_EQ(calls[0].value, 0);
  // An action number the engine does not know is refused.
  EXPECT_EQ(CallControlCallback(ControlOf(1), 1, 0, 77), EFI_UNSUPPORTED);
}

TEST(CallbackContextStack, ANestingDeeperThanTenIsRefused) {
  ResetCallbackState();
  for (UINTN i = 0; i < kCallbackContextDepth; ++i) {
    ASSERT_EQ(PushCallbackContext((EFI_HII_HANDLE)(i + 1), (UINT32)i), EFI_SUCCESS);
  }
  EXPECT_EQ(PushCallbackContext((EFI_HII_HANDLE)99, 99), EFI_OUT_OF_RESOURCES);
  // The refused push leaves the last accepted context current.
  EXPECT_EQ(gCallbacks.Current.VariableIndex, kCallbackContextDepth - 1);
  // A null package list undoes a push. The loop runs once more than the depth, so the last round
  // meets an empty stack and Depth must stay 0.
  for (UINTN i = 0; i <= kCallbackContextDepth; ++i) PushCallbackContext(nullptr, 0);
  EXPECT_EQ(gCallbacks.Current.PackageList, nullptr);
  EXPECT_EQ(gCallbacks.Depth, 0u);
}

}  // namespace
}  // namespace vexo::test
