// Settings on the board's forms: changed in the variable cache, saved, found after a reset,
// discarded, and both default loads against the board's default stores.
#include "BoardEngineWorld.h"
#include "board/data/FormIds.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/ControlConditions.h"

namespace vexo::test {
namespace {

using namespace board;

class BoardCache : public BoardEngineWorld {
 protected:
  void SetUp() override {
    BoardEngineWorld::SetUp();
    ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
  }

  UINT8 WorkingSetupByte(const SetupField &Field) {
    UINT8 value = 0xEE;
    EXPECT_EQ(ReadCachedValue(kSetupIndex, Field.offset, 1, &value, FALSE), EFI_SUCCESS);
    return value;
  }
  void Change(const SetupField &Field, UINT8 Value) {
    ASSERT_EQ(WriteCachedValue(kSetupIndex, Field.offset, 1, &Value), EFI_SUCCESS);
  }

  // Every "Setup" field that a question of the board's forms shows, as the working copy has it
  // and as the board's default value has it.
  void ExpectQuestionFieldsAreDefaults(bool Manufacturing) {
    const std::vector<UINT8> defaults = DefaultVariableBytes(kSetupIndex, Manufacturing);
    const VariableCacheEntry &working = gVariableCache.Working[kSetupIndex];
    ASSERT_EQ(working.Size, defaults.size());
    UINTN checked = 0;
    for (const SetupField *f : AllSetupFields()) {
      if (f->variable != kSetupIndex || f->width > 8 || !ControlAtOffset(gForms.Tables, kSetupIndex, f->offset)) {
        continue;
      }
      ++checked;
      EXPECT_EQ(std::vector<UINT8>(working.Bytes + f->offset, working.Bytes + f->offset + f->width),
                std::vector<UINT8>(defaults.begin() + f->offset, defaults.begin() + f->offset + f->width))
          << "offset " << f->offset;
    }
    EXPECT_GT(checked, 40u);
  }
};

TEST_F(BoardCache, SavedSettingsSurviveAResetAndADiscardReturnsToThem) {
  ASSERT_EQ(WorkingSetupByte(setup::TuningMode), setup::TuningMode.standard);
  Change(setup::TuningMode, 3);
  Change(setup::SetupMode, 1);
  EXPECT_EQ(gSettingsChanged, 1);
  // Nothing reaches the store before the save.
  EXPECT_EQ(StoredSetup()[setup::TuningMode.offset], setup::TuningMode.standard);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(gSettings.FailedIndexes, std::vector<UINT32>{});
  std::vector<UINT8> expected = DefaultVariableBytes(kSetupIndex, false);
  const std::vector<UINT8> stored = StoredSetup();
  ASSERT_EQ(stored.size(), 443u);
  EXPECT_EQ(stored[setup::TuningMode.offset], 3);
  EXPECT_EQ(stored[setup::SetupMode.offset], 1);

  RebootBoard();
  ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
  EXPECT_EQ(WorkingSetupByte(setup::TuningMode), 3);
  EXPECT_EQ(WorkingSetupByte(setup::SetupMode), 1);
  EXPECT_EQ(StoredSetup(), stored);

  Change(setup::TuningMode, 0);
  Change(setup::PageAnimation, 1);
  DiscardChanges(0, nullptr);
  EXPECT_EQ(WorkingSetupByte(setup::TuningMode), 3);
  EXPECT_EQ(WorkingSetupByte(setup::PageAnimation), setup::PageAnimation.standard);
  EXPECT_EQ(StoredSetup(), stored);
}

TEST_F(BoardCache, DefaultLoadsGiveTheBoardsStandardAndManufacturingValues) {
  Change(setup::TuningMode, 3);
  Change(setup::SetupMode, 1);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  RebootBoard();
  ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
  ASSERT_EQ(WorkingSetupByte(setup::TuningMode), 3);

  // The board's stores hold the same value for every field; each load is checked on its own.
  for (bool manufacturing : {false, true}) {
    SCOPED_TRACE(manufacturing ? "manufacturing" : "standard");
    Change(setup::TuningMode, 3);
    Change(setup::FastBoot, 1);
    LoadValueSet(manufacturing ? gVariableCache.Manufacturing : gVariableCache.Standard, u"");
    EXPECT_EQ(WorkingSetupByte(setup::TuningMode), setup::TuningMode.standard);
    EXPECT_EQ(WorkingSetupByte(setup::SetupMode), setup::SetupMode.standard);
    EXPECT_EQ(WorkingSetupByte(setup::FastBoot), setup::FastBoot.standard);
    ExpectQuestionFieldsAreDefaults(manufacturing);
  }
  // A load only changes the working copy.
  EXPECT_EQ(StoredSetup()[setup::TuningMode.offset], 3);
}

// The board's own checks and conditions, run by the engine: the DRAM form's no-submit-if
// (OR, AND, NOT, numeric comparisons of two questions), the core voltage's inconsistent-if
// (a question against a constant, AND) and the load line's gray-out (EQ_ID_VAL_LIST).
TEST_F(BoardCache, TheBoardsChecksRefuseASaveAndItsConditionsFollowTheValues) {
  Change(setup::Tras, 14);
  Change(setup::Trcdrd, 20);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_ABORTED);  // tRAS shorter than tRCD
  EXPECT_EQ(StoredSetup()[setup::Tras.offset], 0);
  Change(setup::Trcdrd, 14);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(StoredSetup()[setup::Tras.offset], 14);

  const UINT16 millivolts = 1500;
  ASSERT_EQ(WriteCachedValue(kSetupIndex, setup::CpuCoreVoltage.offset, 2, &millivolts), EFI_SUCCESS);
  Change(setup::LoadLineCalibration, 3);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_ABORTED);
  Change(setup::LoadLineCalibration, 2);
  EXPECT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);

  const SetupControl *loadLine = ControlAtOffset(gForms.Tables, kSetupIndex, setup::LoadLineCalibration.offset);
  ASSERT_NE(loadLine, nullptr);
  for (const auto &[mode, state] : {std::pair{0, ControlState::GrayedOut}, std::pair{1, ControlState::Normal},
                                    std::pair{2, ControlState::GrayedOut}, std::pair{3, ControlState::Normal}}) {
    Change(setup::TuningMode, (UINT8)mode);
    EXPECT_EQ(EvaluateControlState(loadLine), state) << "tuning mode " << mode;
  }
}

TEST_F(BoardCache, ASaveWritesOnlyTheVariablesThatChanged) {
  host::VariableStore &store = platform().Variables();
  // The after-save hook's save counter is the one write every save makes.
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  const size_t variables = store.Count();
  const size_t calls = store.SetCalls();
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(store.SetCalls(), calls + 1);
  EXPECT_EQ(store.Count(), variables);

  // One change: only its variable is written, at its declared size.
  Change(setup::TuningMode, 3);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(store.SetCalls(), calls + 3);
  EXPECT_EQ(StoredSetup().size(), 443u);
  EXPECT_EQ(StoredSetup()[setup::TuningMode.offset], 3);
  EXPECT_EQ(store.Count(), variables);
}

// "TavoFan" is a plain UEFI variable behind an EFI varstore: its questions on the Monitor tab
// read the stored bytes, and a save writes the variable back with the attributes it has.
TEST_F(BoardCache, AFanQuestionReadsTavoFanAndASaveWritesItBackWithItsAttributes) {
  constexpr UINT32 kNvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  const SetupField profile = FanField(1, kFanProfileByte);
  std::vector<UINT8> fans = DefaultVariableBytes(kTavoFanIndex, false);
  fans[profile.offset] = 2;  // Turbo
  EFI_GUID guid = kSetupVariableGuid;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"TavoFan"), &guid, 0, 0, nullptr), EFI_SUCCESS);  // new attributes
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"TavoFan"), &guid, kNvBs, fans.size(), fans.data()), EFI_SUCCESS);
  RebootBoard();
  ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);

  UINT16 formId = 0;
  const SetupControl *control = ControlAtOffset(gForms.Tables, kTavoFanIndex, profile.offset, &formId);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(formId, kFormMonitor);
  EXPECT_EQ(control->QuestionId, FanQuestionId(1, kFanProfileByte));
  UINT8 value = 0xEE;
  ASSERT_EQ(ReadCachedValue(kTavoFanIndex, profile.offset, 1, &value, FALSE), EFI_SUCCESS);
  EXPECT_EQ(value, 2);

  value = 3;
  ASSERT_EQ(WriteCachedValue(kTavoFanIndex, profile.offset, 1, &value), EFI_SUCCESS);
  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  fans[profile.offset] = 3;
  std::vector<UINT8> stored(fans.size() + 8);
  UINTN size = stored.size();
  UINT32 attributes = 0;
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"TavoFan"), &guid, &attributes, &size, stored.data()), EFI_SUCCESS);
  stored.resize(size);
  EXPECT_EQ(stored, fans);
  EXPECT_EQ(attributes, kNvBs);
}

}  // namespace
}  // namespace vexo::test
