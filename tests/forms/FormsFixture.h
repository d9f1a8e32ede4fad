// Shared fixture of the forms suites: a clean forms state, values and strings given directly,
// and form sets parsed into joined run-time tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/forms/FormSetParser.h"
#include "engine/forms/FormsState.h"
#include "fwbuild/hii/IfrBuilder.h"

namespace vexo::test {

// Lets the forms suites run on in-memory maps. The fixture resets the global gForms and points it
// at a fake service object, which holds variable bytes, strings and recorded error boxes. A test
// fills that object, builds IFR packages and hands them to Parse, which registers them, parses
// them and joins the results into gForms.Tables. Page and Control then look up the joined records.
class FakeFormsServices : public FormsServices {
 public:
  std::map<UINT32, std::vector<UINT8>> Variables;
  std::map<std::pair<UINT64, EFI_STRING_ID>, std::u16string> Strings;
  std::vector<std::u16string> Errors;
  std::vector<EFI_STRING_ID> NoSubmitBoxes;
  bool HasPostManager = true;
  EFI_STRING_ID NextId = 1000;

  // A read does not fail: an unknown variable or a range past its end is first grown with zeros.
  // Reading 2 bytes at offset 5 of an empty variable leaves it 7 bytes long.
  EFI_STATUS ReadCachedValue(UINT32 Index, UINT32 Offset, UINT32 Width, VOID *Value) override {
    std::vector<UINT8> &v = Variables[Index];
    if (v.size() < Offset + Width) v.resize(Offset + Width, 0);
    std::memcpy(Value, v.data() + Offset, Width);
    return EFI_SUCCESS;
  }
  EFI_STATUS WriteCachedValue(UINT32 Index, UINT32 Offset, UINT32 Width, const VOID *Value) override {
    std::vector<UINT8> &v = Variables[Index];
    if (v.size() < Offset + Width) v.resize(Offset + Width, 0);
    std::memcpy(v.data() + Offset, Value, Width);
    return EFI_SUCCESS;
  }
  bool GetString(UINT64 Handle, EFI_STRING_ID Id, std::u16string *Text) override {
    auto it = Strings.find({Handle, Id});
    if (it == Strings.end()) return false;
    *Text = it->second;
    return true;
  }
  // New ids count up from 1000, so they do not overwrite strings that a test stores under lower
  // ids.
  EFI_STRING_ID NewString(UINT64 Handle, const std::u16string &Text) override {
    Strings[{Handle, NextId}] = Text;
    return NextId++;
  }
  VOID ShowUnrecoverableError(const CHAR16 *Text) override { Errors.emplace_back(Text); }
  bool ShowNoSubmitBox(UINT64, EFI_STRING_ID Error) override {
    if (!HasPostManager) return false;
    NoSubmitBoxes.push_back(Error);
    return true;
  }

  void SetByte(UINT32 Index, UINT32 Offset, UINT8 Value) { WriteCachedValue(Index, Offset, 1, &Value); }
};

inline constexpr EFI_GUID kTestFormSetGuid = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr EFI_GUID kOtherFormSetGuid = {0x44444444, 0x5555, 0x6666, {1, 2, 3, 4, 5, 6, 7, 9}};

// Text ids derive from the question id: question 3 gets prompt 103 and help 203.
inline fwbuild::QuestionInfo Question(EFI_QUESTION_ID Id, UINT16 Offset, EFI_VARSTORE_ID VarStore = 1,
                                      UINT8 Flags = 0) {
  fwbuild::QuestionInfo q;
  q.prompt = (EFI_STRING_ID)(100 + Id);
  q.help = (EFI_STRING_ID)(200 + Id);
  q.questionId = Id;
  q.varStoreId = VarStore;
  q.varOffset = Offset;
  q.flags = Flags;
  return q;
}

class FormsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFormsState();
    gForms.Services = &services_;
  }
  // Runs before services_ is destroyed, while the pointer in gForms is still good.
  void TearDown() override { ResetFormsState(); }

  // Parses each package (handles 1, 2, ...) as a precompiled form set, then joins the tables.
  EFI_STATUS Parse(const std::vector<std::vector<UINT8>> &Packages, bool Precompiled = true) {
    EFI_STATUS result = EFI_SUCCESS;
    for (const std::vector<UINT8> &package : Packages) {
      EFI_GUID guid{};
      // The GUID starts at byte 6, after the 4-byte package header and the 2-byte opcode header,
      // so 22 bytes are needed. A shorter package keeps the zero GUID.
      if (package.size() >= 4 + 18) std::memcpy(&guid, package.data() + 6, sizeof(guid));
      if (Precompiled) gForms.StaticPageFormSets.push_back(guid);
      HiiHandleRecord record;
      record.FormPackage = package;
      // Taken before the push, so the first package gets handle 1, the handle under which tests
      // store their strings.
      record.HiiHandle = gForms.HiiHandles.size() + 1;
      gForms.HiiHandles.push_back(std::move(record));
    }
    for (HiiHandleRecord &record : gForms.HiiHandles) {
      if (record.Parsed) continue;
      const EFI_STATUS status = ParseFormSet(record);
      // The first error is kept, yet the remaining packages are still parsed and joined.
      if (EFI_ERROR(status) && !EFI_ERROR(result)) result = status;
    }
    JoinBuilderTables();
    return result;
  }

  const SetupPage *Page(UINTN Index) const { return PageAt(gForms.Tables, Index); }
  SetupControl *Control(UINTN PageIndex, UINTN Position) const {
    return ControlAt(gForms.Tables, PageAt(gForms.Tables, PageIndex), Position);
  }

  FakeFormsServices services_;
};

}  // namespace vexo::test
