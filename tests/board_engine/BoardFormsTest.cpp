// The board's forms: its live form packages through the parser and the serializer, against the
// setup data the board image carries.
#include <cstring>
#include <string>

#include "BoardEngineWorld.h"
#include "board/gen/BoardImage.h"
#include "engine/merge/HiiMerge.h"
#include "lib/Utf16.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::test {
namespace {

using namespace board;

// A page or control as stored: every field but handles and pointers, with the default values.
struct StoredControl {
  UINT32 variable;
  UINT16 type, questionId, destination, width, prompt;
  std::vector<UINT8> values;
  // Compares member by member, so one EXPECT_EQ on two page lists covers the nested controls and
  // their value bytes too.
  bool operator==(const StoredControl &) const = default;
};
struct StoredPage {
  UINT16 formId, parent, title;
  std::vector<StoredControl> controls;
  bool operator==(const StoredPage &) const = default;
};

// Copies the tables into vectors that own their data. A shape taken before ResetFormsState can
// therefore still be compared after the tables it came from are gone, which the round-trip test
// below relies on.
std::vector<StoredPage> ShapeOf(const EngineTables &T) {
  std::vector<StoredPage> pages;
  for (UINTN i = 0; i < PageCount(T); ++i) {
    const SetupPage *p = PageAt(T, i);
    StoredPage s{p->FormId, p->ParentPageId, p->TitleStringId, {}};
    for (UINT32 j = 0; j < p->ControlCount; ++j) {
      const SetupControl *c = ControlAt(T, p, j);
      // A missing control ends the page early, so the stored list comes out shorter than
      // ControlCount and a comparison with a complete page fails.
      if (c == nullptr) break;
      // The value bytes sit directly behind the control record, two values of ValueWidth each: a
      // control of width 2 is followed by 4 bytes, one of width 1 by 2.
      const UINT8 *values = (const UINT8 *)(c + 1);
      s.controls.push_back({c->VariableIndex, c->ControlType, c->QuestionId, c->DestinationPageId, c->ValueWidth,
                            c->PromptStringId, std::vector<UINT8>(values, values + 2 * c->ValueWidth)});
    }
    pages.push_back(std::move(s));
  }
  return pages;
}

class BoardForms : public BoardEngineWorld {
 protected:
  // The form packages of the package lists the board's setup driver published.
  std::vector<std::vector<UINT8>> LiveFormPackages() {
    // The packages keep the order of the published handles. A list without a form package fails
    // the test but still adds an entry, so the positions stay in step with the handles.
    std::vector<std::vector<UINT8>> packages;
    for (EFI_HII_HANDLE handle : PublishedBoardHiiHandles()) {
      std::vector<UINT8> package;
      EXPECT_TRUE(FindFormPackage((UINT64)(UINTN)handle, &package));
      packages.push_back(std::move(package));
    }
    return packages;
  }

  std::vector<UINT8> ImageBlob() const { return {gForms.SetupData, gForms.SetupData + gForms.SetupDataSize}; }
};

TEST_F(BoardForms, LiveFormsParseIntoTheBoardsPagesControlsAndVariables) {
  ASSERT_EQ(PublishedBoardHiiHandles().size(), 2u);
  fwbuild::SetupDataInput input;
  ASSERT_EQ(fwbuild::BuildSetupDataFromForms(LiveFormPackages(), kRootFormSetGuid, &input), EFI_SUCCESS);
  // The rows below are checked against the tables the booted front end holds; the input parsed
  // above is checked by its status.
  const EngineTables &t = gForms.Tables;

  // The root page and every form of the board, each under its parent form.
  struct PageRow {
    UINT16 formId, parentFormId;
    UINT32 controls;
  };
  constexpr PageRow kPages[] = {
      {10001, 0, 8},      {10003, 10001, 1},  {10004, 10001, 10}, {10009, 10001, 17}, {10396, 10009, 8},
      {10010, 10001, 8},  {10020, 10010, 4},  {10021, 10010, 3},  {10026, 10010, 3},  {10029, 10010, 4},
      {10038, 10010, 2},  {10082, 10010, 2},  {10013, 10001, 63},  {10015, 10001, 9},  {10031, 10015, 6},
      {10017, 10001, 8},  {10018, 10001, 7},
  };
  // Page 0 is the root page and has no row here, so row i describes page i + 1: 17 rows make 18
  // pages.
  ASSERT_EQ(PageCount(t), std::size(kPages) + 1);
  for (UINTN i = 0; i < std::size(kPages); ++i) {
    const SetupPage *page = PageAt(t, i + 1);
    EXPECT_EQ(page->FormId, kPages[i].formId) << i;
    // ParentPageId is a page index, not a form id, and 0 means no parent form. The row {10396,
    // 10009, 8} passes when the page at that index carries form id 10009.
    const SetupPage *parent = page->ParentPageId ? PageAt(t, page->ParentPageId) : nullptr;
    EXPECT_EQ(parent ? parent->FormId : 0, kPages[i].parentFormId) << page->FormId;
    EXPECT_EQ(page->ControlCount, kPages[i].controls) << page->FormId;
  }

  // Variables in variable-index order; the main form set's placeholder follows them.
  ASSERT_EQ(VariableCount(t), kBoardVariables.size() + 1);
  for (UINT32 index : {0u, 5u, 26u}) {
    const SetupVariable *v = VariableAt(t, index);
    EXPECT_EQ(Utf16ToUtf8(v->Name), kBoardVariables[index].name);
    EXPECT_TRUE(v->VariableGuid == kBoardVariables[index].guid);
    EXPECT_EQ(v->Size, kBoardVariables[index].size);
  }
  EXPECT_EQ(VariableAt(t, 0)->Size, 443);
  const SetupVariable *placeholder = VariableAt(t, (UINT32)kBoardVariables.size());
  EXPECT_EQ(Utf16ToUtf8(placeholder->Name), "Setup");
  EXPECT_TRUE(placeholder->VariableGuid == kMainFormSetGuid);

  // Questions of the three value kinds, where the board puts them.
  struct ControlRow {
    const SetupField &field;
    ControlType type;
    UINT16 formId;
    UINT16 width;
  };
  const ControlRow kControls[] = {
      {setup::TuningMode, ControlType::OneOf, 10009, 1},
      {setup::CpuCoreVoltage, ControlType::Numeric, 10009, 2},
      {setup::PcrBankSha256, ControlType::CheckBox, 10017, 1},
      {setup::FastBoot, ControlType::OneOf, 10015, 1},
  };
  for (const ControlRow &row : kControls) {
    UINT16 formId = 0;
    const SetupControl *c = ControlAtOffset(t, kSetupIndex, row.field.offset, &formId);
    ASSERT_NE(c, nullptr) << row.field.offset;
    EXPECT_EQ(c->ControlType, (UINT16)row.type) << row.field.offset;
    EXPECT_EQ(formId, row.formId) << row.field.offset;
    EXPECT_EQ(c->ValueWidth, row.width) << row.field.offset;
    // The width is held twice, in the control record and in the question's opcode, and both have
    // to agree or reads and defaults would cover different byte counts.
    EXPECT_EQ(GetQuestionWidth(QuestionOpcodeOf(c)), row.width) << row.field.offset;
    EXPECT_EQ(c->QuestionId, c->PromptStringId) << row.field.offset;
  }
  EXPECT_EQ(ControlAtOffset(t, kSetupIndex, setup::CpuCoreVoltage.offset)->QuestionId, 1814);
}

TEST_F(BoardForms, SerializedLiveFormsMatchTheImagesSetupDataAndLoadBack) {
  const std::vector<UINT8> imageBlob = ImageBlob();
  ASSERT_FALSE(imageBlob.empty());
  fwbuild::SetupDataInput input;
  ASSERT_EQ(fwbuild::BuildSetupDataFromForms(LiveFormPackages(), kRootFormSetGuid, &input), EFI_SUCCESS);
  std::string error;
  // This step works on the parsed input in place and has to come before the write: the bytes
  // compared with the image are those of the completed input.
  ASSERT_TRUE(board::CompleteBoardSetupData(&input, &error)) << error;
  // Taken now because the reset below discards these tables; it is the reference for the shape
  // after loading back.
  const std::vector<StoredPage> parsed = ShapeOf(gForms.Tables);
  std::vector<UINT8> blob = fwbuild::WriteSetupData(input);
  EXPECT_EQ(blob, imageBlob);

  // Without the reset the comparison could pass on the tables left from the boot instead of on
  // those read from the new blob.
  ResetFormsState();
  ASSERT_TRUE(ParseSetupDataBlob(blob.data(), blob.size()));
  EXPECT_EQ(ShapeOf(gForms.Tables), parsed);
  EXPECT_EQ(VariableCount(gForms.Tables), kBoardVariables.size() + 1);
  EXPECT_EQ(VariableAt(gForms.Tables, 0)->Size, 443);
  // Clears the forms state while blob is still alive, since the vector is freed when the test
  // ends.
  ResetFormsState();
}

}  // namespace
}  // namespace vexo::test
