// Defaults, save, discard, value sets and user defaults over a fake driver's form set; the
// end-to-end case saves, reboots the platform and finds the settings again.
#include "CacheWorld.h"
#include "boot/options/BootOptionLists.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/hooks/HookTypes.h"
#include "fwbuild/fv/NvarStoreWriter.h"

namespace vexo::test {
namespace {

// The hook routine is a plain function with no context argument, so its run count has to live at
// namespace scope; the fixture's SetUp zeroes it before each test.
UINTN gAfterSaveRuns = 0;
VOID CountAfterSave() { ++gAfterSaveRuns; }
constexpr HookRoutine kCounting[] = {CountAfterSave};
constexpr HookGroup kCountingTable[] = {{HookId::HOOK_AFTER_SAVE, HookKind::Plain, kCounting}};

// Fills the whole entry with one byte value and then overwrites offset 80. The two password fields
// at offsets 0 and 40 therefore both hold passwordByte, while the quiet boot byte can be told
// apart from them.
std::vector<UINT8> EngineBytes(UINT8 passwordByte, UINT8 quietBoot) {
  std::vector<UINT8> bytes(kEngineSize, passwordByte);
  bytes[80] = quietBoot;
  return bytes;
}

// SetUp leaves the engine stopped on purpose: each test first puts its variables in the store and
// then calls StartEngine and EnterSetup itself, so the engine finds them there.
class Settings : public CacheWorld {
 protected:
  void SetUp() override {
    CacheWorld::SetUp();
    gAfterSaveRuns = 0;
  }

  // Packs the variables into one NVAR store image and writes that image as the data of a single
  // variable. The 7 is the non-volatile, boot-services and runtime attributes together. The GUID
  // is copied to a local because SetVariable takes a non-const pointer.
  void StoreDefaults(const CHAR16 *name, std::vector<fwbuild::NvarVariable> variables) {
    fwbuild::NvarStoreBuilder builder;
    for (auto &v : variables) builder.Add(std::move(v));
    auto bytes = builder.Build();
    ASSERT_TRUE(bytes.has_value());
    EFI_GUID guid = kDefaultStoresGuid;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), &guid, 7, bytes->size(), bytes->data()), EFI_SUCCESS);
  }
  static fwbuild::NvarVariable Nvar(UINT32 index, std::vector<UINT8> data) {
    fwbuild::NvarVariable v;
    v.name = CacheVariableName(index);
    v.guid = CacheVariableGuid(index);
    v.data = std::move(data);
    return v;
  }
};

// Three sources meet here: the control's own default, the default store, and the value already
// stored. Each checked byte has a different value in each source that covers it, so the result
// shows which source won.
TEST_F(Settings, DefaultsComeFromControlsThenStoresAndNeverTouchThePasswords) {
  std::vector<UINT8> setup(kSetupSize, 0);
  setup[2] = 1;
  Store(0, setup);
  Store(5, EngineBytes(0x41, 1));
  StartEngine();
  // The standard store gives Setup a shorter value and the engine variable other passwords.
  StoreDefaults(u"StdDefaults", {Nvar(0, {7}), Nvar(5, EngineBytes(0x5A, 0))});
  // The default sets checked below are filled during this call, so StdDefaults has to be in the
  // store before it.
  EnterSetup();

  const VariableCacheEntry *standard = gVariableCache.Standard, *manufacturing = gVariableCache.Manufacturing;
  EXPECT_EQ(standard[0].Bytes[0], 7);       // the store over the control's default 3
  EXPECT_EQ(standard[0].Bytes[2], 1);       // no question, beyond the store's value: the stored byte
  EXPECT_EQ(manufacturing[0].Bytes[0], 4);  // the control's manufacturing default
  // The default store offers 0x5A for the password bytes, yet the set holds the stored 0x41. Byte
  // 80 of the same variable does follow the default store and becomes 0, so the exception covers
  // the password fields and not the whole entry.
  EXPECT_EQ(standard[5].Bytes[0], 0x41);
  EXPECT_EQ(standard[5].Bytes[80], 0);
  EXPECT_EQ(manufacturing[5].Bytes[0], 0x41);

  // A password typed but not saved yet survives loading either default set.
  std::vector<UINT8> typed(40, 0x33);
  // Only the first field, bytes 0 to 39, is overwritten. The second field keeps 0x41, so the loop
  // checks an edited password and an unedited one against both sets.
  ASSERT_EQ(WriteCachedValue(5, 0, 40, typed.data()), EFI_SUCCESS);
  for (VariableCacheEntry *set : {gVariableCache.Standard, gVariableCache.Manufacturing}) {
    LoadValueSet(set, nullptr);
    EXPECT_EQ(WorkingByte(5, 0), 0x33);
    EXPECT_EQ(WorkingByte(5, 40), 0x41);
    EXPECT_EQ(gResetOnExit, 1);
  }
  // Loading one set after the other shows that each load replaces the earlier values: byte 0 goes
  // from 7 to 4 and byte 80 from 0 to 1.
  LoadValueSet(gVariableCache.Standard, nullptr);
  EXPECT_EQ(WorkingByte(0, 0), 7);
  EXPECT_EQ(WorkingByte(5, 80), 0);
  LoadValueSet(gVariableCache.Manufacturing, nullptr);
  EXPECT_EQ(WorkingByte(0, 0), 4);
  EXPECT_EQ(WorkingByte(5, 80), 1);
}

// Follows two edits through save and reboot, then drops a third, unsaved edit. The save is the
// step that moves bytes from the working copy to the store.
TEST_F(Settings, ChangesSurviveASaveAndARebootAndADiscardUndoesTheRest) {
  Store(0, std::vector<UINT8>(kSetupSize, 0));
  StartEngine();
  EnterSetup();
  gVariableCache.Hooks = kCountingTable;
  const UINT8 five = 5, on = 1;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &five), EFI_SUCCESS);
  ASSERT_EQ(WriteCachedValue(0, 1, 1, &on), EFI_SUCCESS);
  EXPECT_EQ(Stored(0)[0], 0);  // nothing written before the save
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(gAfterSaveRuns, 1u);
  EXPECT_TRUE(gSettings.FailedIndexes.empty());
  EXPECT_EQ(Working(0), Stored(0));
  EXPECT_TRUE(Stored(9).empty());  // an empty entry writes nothing

  // Takes the driver, cache states and engine state down around the reboot, then sets up HII, the
  // image handle, the library constructors and the language list again before the engine starts.
  // The variable store is what carries over, so the 5 and 1 found afterwards were read from it.
  driver_.reset();
  ResetCacheStates();
  Reboot();
  ResetEngineState();
  ASSERT_EQ(host::InstallHii(platform()), EFI_SUCCESS);
  imageHandle = InstallFakeProtocol(kImageMarkerGuid, this);
  RunLibraryConstructors(imageHandle, st());
  gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}};
  StartEngine();
  EnterSetup();
  EXPECT_EQ(WorkingByte(0, 0), 5);
  EXPECT_EQ(WorkingByte(0, 1), 1);

  // The 12 exists only in the working copy, so the discard goes back to the saved 5. It must also
  // clear the pending reset request, which is set by hand here.
  const UINT8 twelve = 12;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &twelve), EFI_SUCCESS);
  gResetOnExit = 1;
  ASSERT_EQ(DiscardChanges(0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(WorkingByte(0, 0), 5);
  EXPECT_EQ(gResetOnExit, 0);
}

UINTN gOrderChangedSignals = 0;
VOID EFIAPI CountOrderChanged(EFI_EVENT, VOID *) { ++gOrderChangedSignals; }

TEST_F(Settings, TheBootOrderSaveWritesTheActiveBitsAndFillsDisabledPositions) {
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  // The literal fills seven characters and the digit goes into the eighth, leaving the last array
  // element as the terminator. This works for option numbers 0 to 9 only.
  auto option = [&](UINT16 number) {
    CHAR16 name[9] = u"Boot000";
    name[7] = (CHAR16)(u'0' + number);
    return std::u16string(name, 8);
  };
  // The first read offers four bytes for an eight-byte variable, so it fails and reports the
  // needed size; the second read fetches everything. The attributes are the first four bytes of a
  // load option.
  auto storedAttributes = [&](UINT16 number) {
    std::u16string name = option(number);
    UINT32 attributes = 0;
    UINTN size = sizeof(attributes);
    EXPECT_EQ(rt()->GetVariable(name.data(), &global, nullptr, &size, &attributes), EFI_BUFFER_TOO_SMALL);
    std::vector<UINT8> bytes(size);
    EXPECT_EQ(rt()->GetVariable(name.data(), &global, nullptr, &size, bytes.data()), EFI_SUCCESS);
    std::memcpy(&attributes, bytes.data(), 4);
    return attributes;
  };
  // Each option exists twice, as a Boot000n variable and as a record in gBootOptions, and both
  // start out active.
  for (UINT16 n : {1, 2, 3}) {
    std::vector<UINT8> load(8, 0);
    const UINT32 active = LOAD_OPTION_ACTIVE;
    std::memcpy(load.data(), &active, 4);
    std::u16string name = option(n);
    ASSERT_EQ(rt()->SetVariable(name.data(), &global, 7, load.size(), load.data()), EFI_SUCCESS);
    BootOptionRecord record;
    record.OptionNumber = n;
    record.Attributes = active;
    gBootOptions.Boot.push_back(record);
  }
  // The marker is computed from the list, so the list has to be complete first.
  gBootOptions.BootMarker = ComputeDisabledMarker(gBootOptions.Boot);
  const UINT16 marker = gBootOptions.BootMarker;
  const std::vector<UINT16> stored = {1, 2, 3};
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global, 7, 6, const_cast<UINT16 *>(stored.data())),
            EFI_SUCCESS);
  StartEngine();
  EnterSetup();
  // The signal is a protocol notification of the group's GUID.
  EFI_EVENT event = nullptr;
  VOID *registration = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountOrderChanged, nullptr, &event), EFI_SUCCESS);
  ASSERT_EQ(bs()->RegisterProtocolNotify(const_cast<EFI_GUID *>(&kBootOrderChangedGroup), event, &registration),
            EFI_SUCCESS);
  // Zeroed after the registration so that only signals raised by the saves below are counted.
  gOrderChangedSignals = 0;

  // Position 1 holds the disabled marker instead of an option number. Option 3 is the one missing
  // from this order, so the save puts 3 at that position, giving 2, 3, 1, and clears its active
  // bit while 1 and 2 stay active.
  const UINT16 working[] = {2, marker, 1};
  ASSERT_EQ(SetCacheEntry(&gVariableCache.Working[kBootOrderIndex], working, sizeof(working), 0), EFI_SUCCESS);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  UINT16 order[3] = {};
  UINTN size = sizeof(order);
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"BootOrder"), &global, nullptr, &size, order), EFI_SUCCESS);
  EXPECT_EQ(std::vector<UINT16>(order, order + 3), (std::vector<UINT16>{2, 3, 1}));
  EXPECT_EQ(storedAttributes(1) & LOAD_OPTION_ACTIVE, LOAD_OPTION_ACTIVE);
  EXPECT_EQ(storedAttributes(2) & LOAD_OPTION_ACTIVE, LOAD_OPTION_ACTIVE);
  EXPECT_EQ(storedAttributes(3) & LOAD_OPTION_ACTIVE, 0u);
  EXPECT_EQ(gOrderChangedSignals, 1u);

  // The same order saved again: nothing changed, nothing signalled.
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(gOrderChangedSignals, 1u);
  bs()->CloseEvent(event);
  // The boot option lists are global and would otherwise leak into the next test.
  ResetBootOptionListState();
}

TEST_F(Settings, AFailedWriteIsReportedAndTheOthersAreWritten) {
  StartEngine();
  EnterSetup();
  // Runtime access without boot-services access is refused by the store.
  VariableAt(gForms.Tables, 2)->Attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_RUNTIME_ACCESS;
  const UINT16 value = 0x1234;
  ASSERT_EQ(WriteCachedValue(2, 0, 2, &value), EFI_SUCCESS);
  const UINT8 six = 6;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &six), EFI_SUCCESS);
  // One refused variable makes the whole call return an error, but the save still goes on: index 2
  // is listed as failed and index 0 is written.
  EXPECT_TRUE(EFI_ERROR(SaveAllSetupVariables()));
  EXPECT_EQ(gSettings.FailedIndexes, (std::vector<UINT32>{2}));
  EXPECT_EQ(Stored(0)[0], 6);
  EXPECT_EQ(WorkingByte(2, 0), 0x34);  // the failed variable keeps its working value
}

// Saves byte 0 as 9 and byte 80 as 1, changes both along with the first password, and restores.
// The two settings come back and the newer password stays.
TEST_F(Settings, UserDefaultsRoundTripWithoutThePasswords) {
  Store(5, EngineBytes(0x41, 1));
  StartEngine();
  EnterSetup();
  const UINT8 nine = 9;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &nine), EFI_SUCCESS);
  ASSERT_EQ(SaveUserDefaults(), EFI_SUCCESS);
  const std::vector<UINT8> blob = Stored(3);
  ASSERT_FALSE(blob.empty());
  // search_n returns the end iterator when there is no run of 40 bytes of 0x41, the length of one
  // password field, so equality here means that no whole field was copied into the blob.
  EXPECT_EQ(std::search_n(blob.begin(), blob.end(), 40, 0x41), blob.end());

  const UINT8 one = 1, zero = 0;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &one), EFI_SUCCESS);
  std::vector<UINT8> other(40, 0x22);
  ASSERT_EQ(WriteCachedValue(5, 0, 40, other.data()), EFI_SUCCESS);
  ASSERT_EQ(WriteCachedValue(5, 80, 1, &zero), EFI_SUCCESS);
  RestoreUserDefaults();
  EXPECT_EQ(WorkingByte(0, 0), 9);
  EXPECT_EQ(WorkingByte(5, 0), 0x22);  // the blob carries no password to restore
  EXPECT_EQ(WorkingByte(5, 80), 1);
  EXPECT_EQ(gResetOnExit, 1);
}

class NoSubmitSettings : public Settings {
 protected:
  void BuildForms(fwbuild::IfrBuilder &b) override {
    Settings::BuildForms(b);
    // The condition is the constant true, so this check fires on every submit, whatever the
    // settings hold.
    b.NoSubmitIf(50).True().End();
  }
};

// The check has to run before the first write: the store keeps its old 0, and the after-save hook
// must not run for an aborted save.
TEST_F(NoSubmitSettings, AFiredNoSubmitCheckStopsTheSaveWithNothingWritten) {
  Store(0, std::vector<UINT8>(kSetupSize, 0));
  StartEngine();
  EnterSetup();
  gVariableCache.Hooks = kCountingTable;
  const UINT8 five = 5;
  ASSERT_EQ(WriteCachedValue(0, 0, 1, &five), EFI_SUCCESS);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_ABORTED);
  EXPECT_EQ(Stored(0)[0], 0);
  EXPECT_EQ(gAfterSaveRuns, 0u);
}

}  // namespace
}  // namespace vexo::test
