// Form Browser 2: another driver's forms shown through the engine's session, and the browser
// data a driver reads and changes from inside its callback.
#include "MergeWorld.h"
#include "engine/browser/FormBrowser2.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"

namespace vexo::test {
namespace {

// Drives the Form Browser 2 protocol as another driver would, with the engine's interactive
// session replaced by a function that merges the forms and notes which package lists they came
// from. SendForm is judged by that log and by the status it passes back. BrowserCallback is
// exercised inside a driver's CHANGING callback, where it reads and changes the working copy of a
// variable as configuration text. MakeWorkingCopy builds that copy by hand and must come after the
// merge when the variable belongs to a merged form set.
constexpr EFI_GUID kBrowserVendor = {0xd0d0d0f1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 15}};

// Kept global because the session is a plain function pointer without a context; SetUp clears it
// for each test.
struct SessionLog {
  UINTN calls = 0;
  std::vector<UINT64> pageHandles;
} gSession;

// Runs the merge while SendForm's restrictions are in force, so the recorded handles show exactly
// which package lists the user would see. Page 0 is the root page and is left out.
EFI_STATUS RecordingSession() {
  ++gSession.calls;
  EXPECT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  for (UINTN i = 1; i < PageCount(gForms.Tables); ++i) gSession.pageHandles.push_back(PageAt(gForms.Tables, i)->HiiHandle);
  return EFI_ABORTED;  // the session's own status goes back to the caller
}

// The working copy lives in the engine's cache array; the browser writes through the services.
class CacheServices : public FakeFormsServices {
 public:
  // Writes past the end of a variable are refused whole, so the bytes stay as they were. Index is
  // not checked and must lie inside the array made by MakeWorkingCopy.
  EFI_STATUS WriteCachedValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Value) override {
    VariableCacheEntry &e = gVariableCache.Working[Index];
    if (Offset + Width > e.Size) return EFI_INVALID_PARAMETER;
    std::memcpy(e.Bytes + Offset, Value, Width);
    return EFI_SUCCESS;
  }
};

class FormBrowser2 : public MergeWorld {
 protected:
  void SetUp() override {
    MergeWorld::SetUp();
    gSession = {};
    // Set after the base SetUp, so that it is this object that receives the browser's writes.
    gForms.Services = &cache_;
    gBrowser.Session = RecordingSession;
    browser_ = static_cast<EFI_FORM_BROWSER2_PROTOCOL *>(FormBrowser2Interface());
  }
  void TearDown() override {
    // The working copy is freed first, while the world it was allocated in is still up.
    FreeWorkingCopy();
    MergeWorld::TearDown();
  }

  // A working copy with every variable empty except Index, which holds Bytes.
  void MakeWorkingCopy(UINT32 Index, std::vector<UINT8> Bytes) {
    // The array covers every variable of the tables and Index as well. Without loaded variables
    // and with Index 0 it still has max(0, 1) = 1 entry.
    workingCount_ = std::max<UINTN>(VariableCount(gForms.Tables), Index + 1);
    gVariableCache.Working = (VariableCacheEntry *)AllocateZeroPool(sizeof(VariableCacheEntry) * workingCount_);
    // The bytes are a pool block of their own, like the array, because FreeWorkingCopy releases
    // them in TearDown.
    gVariableCache.Working[Index].Bytes = (UINT8 *)AllocateZeroPool(Bytes.size());
    std::memcpy(gVariableCache.Working[Index].Bytes, Bytes.data(), Bytes.size());
    gVariableCache.Working[Index].Size = Bytes.size();
  }

  // Finds the driver's variable by name, as its place in the table is only settled by the merge.
  // ADD_FAILURE is used because an ASSERT cannot leave a function that returns a value.
  UINT32 CfgIndex() {
    for (UINT32 i = 0; i < VariableCount(gForms.Tables); ++i) {
      if (std::u16string(VariableAt(gForms.Tables, i)->Name) == u"Cfg") return i;
    }
    ADD_FAILURE() << "no Cfg variable";
    return 0;
  }

  CacheServices cache_;
  EFI_FORM_BROWSER2_PROTOCOL *browser_ = nullptr;
  UINTN workingCount_ = 0;
};

TEST_F(FormBrowser2, SendFormShowsOnlyThePackageListsThatHoldForms) {
  fwbuild::StringPackageBuilder strings;
  // The first list holds only strings, the second holds forms. The session must run once and see
  // pages of the second list alone.
  EFI_HII_HANDLE lists[2] = {PublishStrings(strings), nullptr};
  lists[1] = (EFI_HII_HANDLE)(UINTN)Publish(DriverForms(kThirdFormSetGuid), kBrowserVendor);
  MakeWorkingCopy(0, {0});

  EXPECT_EQ(browser_->SendForm(browser_, lists, 2, nullptr, 0, nullptr, nullptr), EFI_ABORTED);
  EXPECT_EQ(gSession.calls, 1u);
  ASSERT_FALSE(gSession.pageHandles.empty());
  for (UINT64 handle : gSession.pageHandles) EXPECT_EQ(handle, (UINT64)(UINTN)lists[1]);
  // Both flags must be cleared again although the session ended with an error; otherwise the next
  // SendForm would be refused as nested.
  EXPECT_FALSE(gMerge.BrowserRunning);
  EXPECT_FALSE(gBrowser.SetupRunning);
}

TEST_F(FormBrowser2, SendFormShowsTheFormSetItIsAskedForWhateverItsClass) {
  // The form set carries a class other than the setup class, which a normal merge leaves out.
  // Asking for it by GUID has to override that filter.
  EFI_HII_HANDLE list = (EFI_HII_HANDLE)(UINTN)Publish(DriverForms(kThirdFormSetGuid, 1, {kOtherClassGuid}), kBrowserVendor);
  MakeWorkingCopy(0, {0});
  EFI_GUID wanted = kThirdFormSetGuid;
  EXPECT_EQ(browser_->SendForm(browser_, &list, 1, &wanted, 0, nullptr, nullptr), EFI_ABORTED);
  EXPECT_EQ(gSession.calls, 1u);
  ASSERT_FALSE(gSession.pageHandles.empty());
  for (UINT64 handle : gSession.pageHandles) EXPECT_EQ(handle, (UINT64)(UINTN)list);
  // Outside a browser session the merge still skips it.
  gSession = {};
  // The same form set is still published, so its absence here shows that SendForm left no
  // selection behind.
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  for (UINTN i = 1; i < PageCount(gForms.Tables); ++i) EXPECT_NE(PageAt(gForms.Tables, i)->HiiHandle, (UINT64)(UINTN)list);
}

TEST_F(FormBrowser2, SendFormRefusesListsWithoutFormsBadArgumentsAndNestedCalls) {
  fwbuild::StringPackageBuilder strings;
  EFI_HII_HANDLE list = PublishStrings(strings);
  // A valid list that holds no forms is a different error from bad arguments: a null array or a
  // count of 0.
  EXPECT_EQ(browser_->SendForm(browser_, &list, 1, nullptr, 0, nullptr, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(browser_->SendForm(browser_, nullptr, 1, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(browser_->SendForm(browser_, &list, 0, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // Pretends that setup is already on screen, which makes the next call a nested one.
  gBrowser.SetupRunning = TRUE;
  EXPECT_EQ(browser_->SendForm(browser_, &list, 1, nullptr, 0, nullptr, nullptr), EFI_UNSUPPORTED);
  // None of the refused calls may have reached the session.
  EXPECT_EQ(gSession.calls, 0u);
}

TEST_F(FormBrowser2, ADriverCallsBrowserCallbackFromItsChangingCallback) {
  LoadSetupData({MainForms(kTestFormSetGuid)});
  // Set again after LoadSetupData, so that the changes submitted below are sure to go to the
  // cache.
  gForms.Services = &cache_;
  Publish(MainForms(kTestFormSetGuid));
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kBrowserVendor);
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  // Looked up after the merge, which is what adds the driver's variable to the table and settles
  // its index.
  const UINT32 cfg = CfgIndex();
  MakeWorkingCopy(cfg, {0xAA, 0xBB, 0xCC, 0xDD});

  // Outside a callback of the engine the browser data is not there to read.
  UINTN size = 0;
  EXPECT_EQ(browser_->BrowserCallback(browser_, &size, nullptr, TRUE, &kThirdFormSetGuid, u"Cfg"), EFI_UNSUPPORTED);

  UINTN changing = 0;
  // The lambda holds references to locals of the test. That works because CallControlCallback
  // below runs it before the test returns.
  drivers_.back()->onCallback = [&](EFI_BROWSER_ACTION action, EFI_QUESTION_ID, UINT8, EFI_IFR_TYPE_VALUE *,
                                    EFI_BROWSER_ACTION_REQUEST *) {
    if (action != EFI_BROWSER_ACTION_CHANGING) return EFI_SUCCESS;
    ++changing;
    // Two bytes have room for the terminator only. The failed call must put the needed size into
    // bytes, which then sizes the real buffer: 31 characters and the terminator take 64 bytes.
    UINTN bytes = 2;
    CHAR16 small[1];
    EXPECT_EQ(browser_->BrowserCallback(browser_, &bytes, small, TRUE, &kThirdFormSetGuid, u"Cfg"),
              EFI_BUFFER_TOO_SMALL);
    std::vector<CHAR16> text(bytes / 2);
    EXPECT_EQ(browser_->BrowserCallback(browser_, &bytes, text.data(), TRUE, &kThirdFormSetGuid, u"Cfg"), EFI_SUCCESS);
    // VALUE is written as one number with the highest byte first, so the stored bytes AA BB CC DD
    // read ddccbbaa.
    EXPECT_EQ(std::u16string(text.data()), u"OFFSET=0&WIDTH=4&VALUE=ddccbbaa");
    // Without a GUID: the variable of the question whose callback runs.
    bytes = text.size() * 2;
    EXPECT_EQ(browser_->BrowserCallback(browser_, &bytes, text.data(), TRUE, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(std::u16string(text.data()), u"OFFSET=0&WIDTH=4&VALUE=ddccbbaa");

    struct Submit {
      const char16_t *results;
      std::vector<UINT8> expected;
    };
    // The submits build on each other. 0102 at offset 0 is stored as 02 01 and leaves CC DD alone;
    // 0a0b at offset 2 then replaces those with 0B 0A.
    const Submit submits[] = {
        {u"OFFSET=0&WIDTH=2&VALUE=0102", {0x02, 0x01, 0xCC, 0xDD}},
        {u"OFFSET=2&WIDTH=2&VALUE=0a0b", {0x02, 0x01, 0x0B, 0x0A}},
    };
    for (const Submit &s : submits) {
      // BrowserCallback takes a writable buffer, so each text is copied first.
      std::u16string results = s.results;
      bytes = (results.size() + 1) * 2;
      EXPECT_EQ(browser_->BrowserCallback(browser_, &bytes, results.data(), FALSE, &kThirdFormSetGuid, u"Cfg"),
                EFI_SUCCESS);
      const VariableCacheEntry &e = gVariableCache.Working[cfg];
      EXPECT_EQ(std::vector<UINT8>(e.Bytes, e.Bytes + e.Size), s.expected);
    }
    // The text is well formed except that its value is not hexadecimal; any error status will do.
    std::u16string bad = u"OFFSET=0&WIDTH=2&VALUE=zz";
    bytes = (bad.size() + 1) * 2;
    EXPECT_NE(browser_->BrowserCallback(browser_, &bytes, bad.data(), FALSE, &kThirdFormSetGuid, u"Cfg"), EFI_SUCCESS);
    // A GUID without a name identifies no variable, unlike the earlier call that left out both.
    EXPECT_EQ(browser_->BrowserCallback(browser_, &bytes, bad.data(), FALSE, &kThirdFormSetGuid, nullptr),
              EFI_NOT_FOUND);
    EXPECT_EQ(browser_->BrowserCallback(browser_, nullptr, bad.data(), FALSE, &kThirdFormSetGuid, u"Cfg"),
              EFI_INVALID_PARAMETER);
    return EFI_SUCCESS;
  };
  // The user changes the driver's numeric: the engine calls its CHANGING callback.
  SetupControl *numeric = nullptr;
  for (UINTN i = 1; i < PageCount(gForms.Tables) && numeric == nullptr; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    // Question ids are only unique within a form set, so the search looks at pages of this
    // driver's package list only.
    for (UINT32 j = 0; page->HiiHandle == driver && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c->QuestionId == 40) numeric = c;
    }
  }
  ASSERT_NE(numeric, nullptr);
  CallControlCallback(numeric, 40, 0, kEngineActionChange);
  // Without this count the test would pass even if the callback, and all the checks in it, never
  // ran.
  EXPECT_EQ(changing, 1u);
  // The browser data is gone again once the callback has returned.
  EXPECT_EQ(browser_->BrowserCallback(browser_, &size, nullptr, TRUE, &kThirdFormSetGuid, u"Cfg"), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace vexo::test
