// The setup variable access protocol's FindCachedVariable on the demo board with another
// driver's form set that keeps a variable named "Setup" under its own GUID: the name and the
// GUID both decide, a name is matched whole, and a byte written through the buffer is the
// working copy's (the page shows it and the next save writes it).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DialogSession.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/cache/SettingsStore.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/forms/FormPages.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kOtherDriverGuid = {0x4c1d7a20, 0x55e1, 0x4b6f, {0x9e, 0x02, 0x7a, 0x31, 0xc4, 0x88, 0x19, 0x6d}};
constexpr EFI_GUID kOtherFormSetGuid = {0x4c1d7a21, 0x55e1, 0x4b6f, {0x9e, 0x02, 0x7a, 0x31, 0xc4, 0x88, 0x19, 0x6d}};
constexpr EFI_GUID kOtherSetupGuid = {0x4c1d7a22, 0x55e1, 0x4b6f, {0x9e, 0x02, 0x7a, 0x31, 0xc4, 0x88, 0x19, 0x6d}};
constexpr UINT16 kOtherSetupSize = 4;

class CachedVariable : public DialogSession {
 protected:
  void SetUp() override {
    DialogSession::SetUp();
    // Another driver's form set, published before setup is entered.
    other_ = std::make_unique<fakes::FakeHiiDriver>(st(), kOtherDriverGuid);
    ASSERT_EQ(other_->Status(), EFI_SUCCESS);
    fwbuild::IfrBuilder b;
    b.FormSet(kOtherFormSetGuid, 1, 2);
    b.VarStoreEfi(kOtherSetupGuid, 1, 7, kOtherSetupSize, "Setup");
    b.Form(1, 1);
    fwbuild::QuestionInfo q;
    q.prompt = 1;
    q.help = 2;
    q.questionId = 1;
    q.varStoreId = 1;
    q.varOffset = 0;
    b.CheckBox(q);
    b.End().End();
    fwbuild::StringPackageBuilder strings({"en-US"});
    strings.Add(u"Other");
    strings.Add(u"Other help");
    ASSERT_EQ(other_->Publish(fwbuild::PackageListBuilder(kOtherFormSetGuid).Add(b.FormPackage()).Add(strings.Packages()).Build()),
              EFI_SUCCESS);
  }
  void TearDown() override {
    other_.reset();
    DialogSession::TearDown();
  }

  static EFI_STATUS Find(const CHAR16 *name, const EFI_GUID &guid, UINT8 **bytes, UINT64 *size) {
    SetupVariableAccessProtocol *access = LocateSetupVariableAccess();
    if (access == nullptr) return EFI_NOT_STARTED;
    return access->FindCachedVariable(name, &guid, bytes, size);
  }

  // How many of the drawn lines read the text.
  size_t Count(const std::string &text) {
    const std::vector<std::string> texts = Texts();
    return (size_t)std::count(texts.begin(), texts.end(), text);
  }

  std::unique_ptr<fakes::FakeHiiDriver> other_;
};

// The engine page that holds the board field's question, or -1.
INT32 PageOf(const board::SetupField &field) {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c != nullptr && c->VariableIndex == field.variable &&
          GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle) == field.offset)
        return (INT32)i;
    }
  }
  return -1;
}

TEST_F(CachedVariable, NameAndGuidFindTheLiveWorkingCopy) {
  const board::SetupField &field = board::setup::GlobalCState;  // a one-of: Disabled 0, Enabled 1, Auto 2
  struct Lookup {
    const CHAR16 *name;
    EFI_GUID guid;
    EFI_STATUS status = EFI_ABORTED;
    UINT8 *bytes = nullptr;
    UINT64 size = 0;
  };
  Lookup lookups[] = {
      {u"Setup", board::kSetupVariableGuid},  // the board's
      {u"Setup", kOtherSetupGuid},            // the other driver's, the same name
      {u"Setup", EFI_GLOBAL_VARIABLE},        // a GUID without that name
      {u"Setu", board::kSetupVariableGuid},   // a prefix
      {u"SetupX", board::kSetupVariableGuid},
  };
  INT32 page = -1;
  toolkit::LayoutNode *shown = nullptr;
  size_t autoBefore = 0, disabledBefore = 0, autoAfter = 0, disabledAfter = 0;
  UINT8 stored = 0xEE, working = 0xEE;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        for (Lookup &l : lookups) l.status = Find(l.name, l.guid, &l.bytes, &l.size);
        page = PageOf(field);
        if (page >= 0) shown = pages::ShowFormPage((UINT16)page);
      }},
      Idle(3),
      {[&] {
        autoBefore = Count("Auto");
        disabledBefore = Count("Disabled");
        if (lookups[0].bytes != nullptr && lookups[0].size > field.offset) lookups[0].bytes[field.offset] = 0;
        working = Working(field);
        // The page's next refresh reads the working copy again.
        toolkit::RefreshAllPages();
      }},
      Idle(3),
      {[&] {
        autoAfter = Count("Auto");
        disabledAfter = Count("Disabled");
        EXPECT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
        stored = Stored(field);
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);

  ASSERT_EQ(lookups[0].status, EFI_SUCCESS);
  EXPECT_EQ(lookups[0].size, 443u);
  ASSERT_EQ(lookups[1].status, EFI_SUCCESS);
  EXPECT_EQ(lookups[1].size, kOtherSetupSize);
  EXPECT_NE(lookups[1].bytes, lookups[0].bytes);
  for (size_t i = 2; i < std::size(lookups); ++i) EXPECT_EQ(lookups[i].status, EFI_NOT_FOUND) << i;

  ASSERT_GE(page, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(autoAfter + 1, autoBefore) << autoBefore << " " << disabledBefore;
  EXPECT_EQ(disabledAfter, disabledBefore + 1);
  EXPECT_EQ(working, 0);
  EXPECT_EQ(stored, 0);
}

}  // namespace
}  // namespace vexo::test
