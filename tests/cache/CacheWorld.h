// A platform with the host HII and the engine started over it, a variable list whose positions
// carry the engine's special meanings, and one form set of a fake driver parsed into the
// engine's tables. The cache, the defaults and the callbacks start and end clean.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/EngineWorld.h"
#include "engine/cache/DefaultStores.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/forms/FormSetParser.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "boot/security/SetupPasswords.h"

namespace vexo::test {

inline constexpr EFI_GUID kCacheVarGuid = {0x6a1f0e01, 0x1111, 0x4222, {0x83, 0x33, 1, 2, 3, 4, 5, 6}};
inline constexpr EFI_GUID kCacheDriverGuid = {0x6a1f0e02, 0x1111, 0x4222, {0x83, 0x33, 1, 2, 3, 4, 5, 7}};
inline constexpr EFI_GUID kCacheFormSetGuid = {0x6a1f0e03, 0x1111, 0x4222, {0x83, 0x33, 1, 2, 3, 4, 5, 8}};
inline constexpr UINT32 kVariableCount = 24;
inline constexpr UINT16 kSetupSize = 16;
inline constexpr UINT16 kEngineSize = 81;

// "OzrVynSetup" keeps the engine's own GUID, as the driver's variable list has it.
inline EFI_GUID CacheVariableGuid(UINT32 Index) { return Index == 5 ? kEngineSetupVariableGuid : kCacheVarGuid; }

inline std::u16string CacheVariableName(UINT32 Index) {
  if (Index == 0) return u"Setup";
  if (Index == 5) return u"OzrVynSetup";
  std::u16string name = u"Var";
  name += (char16_t)(u'A' + Index);
  return name;
}

inline fwbuild::QuestionInfo CacheQuestion(EFI_QUESTION_ID Id, UINT16 Offset, EFI_VARSTORE_ID Store, UINT8 Flags = 0) {
  fwbuild::QuestionInfo q;
  q.prompt = (EFI_STRING_ID)(100 + Id);
  q.help = (EFI_STRING_ID)(200 + Id);
  q.questionId = Id;
  q.varStoreId = Store;
  q.varOffset = Offset;
  q.flags = Flags;
  return q;
}

class CacheWorld : public EngineWorld {
 protected:
  void SetUp() override {
    EngineWorld::SetUp();
    ResetCacheStates();
    gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}, {"fr-FR", u"fr-FR", u"Francais", 0}};
  }

  void TearDown() override {
    FreeWorkingCopy();
    driver_.reset();
    ResetCacheStates();
    EngineWorld::TearDown();
  }

  static void ResetCacheStates() {
    FreeWorkingCopy();
    ResetVariableCacheState();
    ResetDefaultStoresState();
    ResetSettingsState();
    ResetCallbackState();
    ResetFormsState();
  }

  // Numeric 1 at Setup[0] (standard default 3, manufacturing 4), check box 2 at Setup[1],
  // numeric 3 at "OzrVynSetup"[80] (default 1) and a password at "OzrVynSetup"[0].
  virtual void BuildForms(fwbuild::IfrBuilder &b) {
    EFI_IFR_TYPE_VALUE three{}, four{}, one{};
    three.u8 = 3;
    four.u8 = 4;
    one.u8 = 1;
    b.Numeric(CacheQuestion(1, 0, 1, interactiveFlags), EFI_IFR_NUMERIC_SIZE_1, 0, 20, 1, fwbuild::Scope::Open)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, three)
        .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, four)
        .End();
    b.CheckBox(CacheQuestion(2, 1, 1));
    b.Numeric(CacheQuestion(3, 80, 2), EFI_IFR_NUMERIC_SIZE_1, 0, 1, 1, fwbuild::Scope::Open)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, one)
        .Default(0x20, EFI_IFR_TYPE_NUM_SIZE_8, one)
        .End();
    b.Password(CacheQuestion(4, 0, 2), 0, 20);
  }

  // Further varstores of the form set, and strings of the driver's package list.
  virtual void BuildVarStores(fwbuild::IfrBuilder &) {}
  virtual void AddStrings(fwbuild::StringPackageBuilder &) {}

  // Seeds the variable list, publishes the form set through a fake driver and parses it.
  void StartEngine() {
    driver_ = std::make_unique<fakes::FakeHiiDriver>(st(), kCacheDriverGuid);
    ASSERT_EQ(driver_->Status(), EFI_SUCCESS);
    if (onCallback) driver_->onCallback = onCallback;
    for (UINT32 i = 0; i < kVariableCount; ++i) {
      SetupVariable v{};
      v.VariableGuid = CacheVariableGuid(i);
      const std::u16string name = CacheVariableName(i);
      std::memcpy(v.Name, name.data(), name.size() * 2);
      v.VariableFlags = kVariableEfiVarStore;
      v.Size = i == 0 ? kSetupSize : i == 5 ? kEngineSize : 2;
      gForms.Builders.Variables.push_back(v);
    }
    fwbuild::IfrBuilder b;
    b.FormSet(formSetGuid, 1, 2);
    b.VarStoreEfi(kCacheVarGuid, 1, 7, kSetupSize, "Setup");
    b.VarStoreEfi(kEngineSetupVariableGuid, 2, 7, kEngineSize, "OzrVynSetup");
    BuildVarStores(b);
    b.Form(1, 10);
    BuildForms(b);
    b.End().End();
    const std::vector<UINT8> package = b.FormPackage();
    EFI_HII_HANDLE handle = nullptr;
    // The driver's strings: the engine makes the temporary strings of text questions there.
    fwbuild::StringPackageBuilder strings({"en-US", "fr-FR"});
    strings.Add(u"Cache");
    AddStrings(strings);
    ASSERT_EQ(driver_->Publish(fwbuild::PackageListBuilder(formSetGuid).Add(package).Add(strings.Packages()).Build(),
                               &handle),
              EFI_SUCCESS);
    HiiHandleRecord record;
    record.FormPackage = package;
    record.HiiHandle = (UINT64)(UINTN)handle;
    gForms.HiiHandles.push_back(std::move(record));
    ASSERT_EQ(ParseFormSet(gForms.HiiHandles.back()), EFI_SUCCESS);
    ASSERT_EQ(JoinBuilderTables(), EFI_SUCCESS);
  }

  // Setup entry: defaults, then the working copy with the standard defaults as fallback.
  void EnterSetup() {
    ASSERT_EQ(LoadDefaults(), EFI_SUCCESS);
    ASSERT_EQ(LoadVariableCache(StandardDefaultCopy()), EFI_SUCCESS);
  }

  std::vector<UINT8> Stored(UINT32 Index) {
    std::u16string name = CacheVariableName(Index);
    EFI_GUID guid = CacheVariableGuid(Index);
    UINTN size = 0;
    if (rt()->GetVariable(name.data(), &guid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL) return {};
    std::vector<UINT8> bytes(size);
    EXPECT_EQ(rt()->GetVariable(name.data(), &guid, nullptr, &size, bytes.data()), EFI_SUCCESS);
    return bytes;
  }
  void Store(UINT32 Index, std::vector<UINT8> Bytes) {
    std::u16string name = CacheVariableName(Index);
    EFI_GUID guid = CacheVariableGuid(Index);
    ASSERT_EQ(rt()->SetVariable(name.data(), &guid, 7, Bytes.size(), Bytes.data()), EFI_SUCCESS);
  }
  std::vector<UINT8> Working(UINT32 Index) {
    const VariableCacheEntry &e = gVariableCache.Working[Index];
    return std::vector<UINT8>(e.Bytes, e.Bytes + e.Size);
  }
  UINT8 WorkingByte(UINT32 Index, UINT32 Offset) {
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(Index, Offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  SetupControl *ControlOf(EFI_QUESTION_ID Id) {
    const SetupPage *page = PageAt(gForms.Tables, 1);
    for (UINT32 j = 0; page && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c && c->QuestionId == Id) return c;
    }
    return nullptr;
  }

  UINT8 interactiveFlags = 0;
  EFI_GUID formSetGuid = kCacheFormSetGuid;  // the fake driver's form set
  std::function<EFI_STATUS(EFI_BROWSER_ACTION, EFI_QUESTION_ID, UINT8, EFI_IFR_TYPE_VALUE *,
                           EFI_BROWSER_ACTION_REQUEST *)>
      onCallback;
  std::unique_ptr<fakes::FakeHiiDriver> driver_;
};

}  // namespace vexo::test
