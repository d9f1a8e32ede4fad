// The demo board's setup data merged with a driver whose forms arrive and leave while setup runs:
// the precompiled pages stay as they are, the driver's form set comes and goes as a dynamic page.
#include <string>

#include "BoardEngineWorld.h"
#include "boot/flow/PostConsole.h"
#include "engine/core/BootFlowServices.h"
#include "engine/text/ScreenBuffer.h"
#include "boot/options/PlatformLanguages.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/ControlConditions.h"
#include "engine/merge/DynamicPages.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PackageNotifications.h"
#include "lib/Utf16.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "console/HostConsole.h"

namespace vexo::test {
namespace {

// Serves both as the form set's GUID and as the GUID of its varstore. The package list goes by the
// separate vendor GUID, so a lookup that mixes the two up finds nothing.
constexpr EFI_GUID kNicFormSetGuid = {0x6e1c0001, 0x7a2b, 0x4c3d, {0x9e, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76}};
constexpr EFI_GUID kNicVendorGuid = {0x6e1c0002, 0x7a2b, 0x4c3d, {0x9e, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x77}};
constexpr EFI_FORM_ID kNicFormId = 0x0100;
constexpr EFI_STRING_ID kNicTitle = 0x0030;

// Derives the string ids from the question id: question 1 gets prompt 0x41 and help 0x51. Ids from
// 1 to 15 keep the two ranges apart. The varstore id is 1, which the form sets below declare; a
// question without storage has to overwrite it.
fwbuild::QuestionInfo NicQuestion(EFI_QUESTION_ID Id, UINT16 Offset) {
  fwbuild::QuestionInfo q;
  q.prompt = (EFI_STRING_ID)(0x40 + Id);
  q.help = (EFI_STRING_ID)(0x50 + Id);
  q.questionId = Id;
  q.varStoreId = 1;
  q.varOffset = Offset;
  return q;
}

// One form, a numeric and a check box on the driver's own 4-byte buffer varstore "NicCfg".
std::vector<UINT8> NicForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(kNicFormSetGuid, kNicTitle, kNicTitle + 1).VarStore(kNicFormSetGuid, 1, 4, "NicCfg");
  // The numeric takes bytes 0 and 1 of the varstore and the check box byte 2. The last End in this
  // chain closes the form, the one after it the form set.
  b.Form(kNicFormId, kNicTitle + 2)
      .Numeric(NicQuestion(1, 0), EFI_IFR_NUMERIC_SIZE_2, 0, 4094, 1)
      .CheckBox(NicQuestion(2, 2))
      .End();
  b.End();
  return b.FormPackage();
}

// The driver's only variable is its "Setup": a check box on by default, a numeric hidden while it
// is on, and one whose condition reads a question the form set does not have.
std::vector<UINT8> ConditionForms() {
  fwbuild::IfrBuilder b;
  b.FormSet(kNicFormSetGuid, kNicTitle, kNicTitle + 1).VarStore(kNicFormSetGuid, 1, 4, "Setup");
  b.Form(kNicFormId, kNicTitle + 2).CheckBox(NicQuestion(2, 2), EFI_IFR_CHECKBOX_DEFAULT);
  // The condition is true while question 2 equals 1, which is the check box's default, so the
  // numeric starts out hidden without anything having been written.
  b.SuppressIf().EqIdVal(2, 1);
  b.Numeric(NicQuestion(1, 0), EFI_IFR_NUMERIC_SIZE_2, 0, 4094, 1);
  b.End();
  // No question 99 is declared, so this condition has an operand that cannot be resolved.
  b.SuppressIf().EqIdVal(99, 1);
  b.Numeric(NicQuestion(3, 1), EFI_IFR_NUMERIC_SIZE_1, 0, 9, 1);
  b.End();
  // Each SuppressIf was closed right after its numeric; these two close the form and then the form
  // set.
  b.End();
  b.End();
  return b.FormPackage();
}

// Two actions and a REF of another driver, none with storage (varstore 0, offset 0xFFFF).
std::vector<UINT8> StoragelessForms() {
  fwbuild::QuestionInfo first = NicQuestion(1, 0xFFFF), second = NicQuestion(2, 0xFFFF), ref = NicQuestion(3, 0xFFFF);
  // Varstore id 0 replaces the 1 that NicQuestion filled in. The form set still declares a
  // varstore, so the missing storage comes from the questions and not from an absent variable.
  first.varStoreId = second.varStoreId = ref.varStoreId = 0;
  fwbuild::IfrBuilder b;
  b.FormSet(kNicFormSetGuid, kNicTitle, kNicTitle + 1).VarStore(kNicFormSetGuid, 1, 4, "NicCfg");
  b.Form(kNicFormId, kNicTitle + 2).Action(first, 0).Action(second, 0).Ref(ref, kNicFormId).End();
  b.End();
  return b.FormPackage();
}

// A driver form whose numeric carries a NO_SUBMIT_IF that always holds, with its error string.
std::vector<UINT8> NoSubmitListWith(EFI_STRING_ID *Error) {
  // The string is added first because the NoSubmitIf opcode embeds its id. The id is also handed
  // back through Error.
  fwbuild::StringPackageBuilder strings({"en-US"});
  *Error = strings.Add(u"Fan curve out of range");
  fwbuild::IfrBuilder b;
  b.FormSet(kNicFormSetGuid, kNicTitle, kNicTitle + 1).VarStore(kNicFormSetGuid, 1, 4, "NicCfg");
  // The open scope keeps the numeric unclosed, so the NoSubmitIf that follows becomes its child.
  // That is why three more End calls follow the condition's own: for the numeric, the form and the
  // form set.
  b.Form(kNicFormId, kNicTitle + 2).Numeric(NicQuestion(1, 0), EFI_IFR_NUMERIC_SIZE_2, 0, 4094, 1, fwbuild::Scope::Open);
  b.NoSubmitIf(*Error).True().End();
  b.End();
  b.End();
  b.End();
  // Forms and strings go into the same package list, because a string id has a meaning only within
  // the list of its handle.
  return fwbuild::PackageListBuilder(kNicVendorGuid).Add(b.FormPackage()).Add(strings.Packages()).Build();
}

class BoardMerge : public BoardEngineWorld {
 protected:
  // The base class boots the board first, since the engine can start only on a dispatched front
  // end. Notification state is cleared between the two, so each test starts with nothing pending.
  void SetUp() override {
    BoardEngineWorld::SetUp();
    ResetPackageNotificationState();
    ASSERT_EQ(StartSetupEngine(), EFI_SUCCESS);
  }
  // Engine tables and notifications go first, while the platform and the published lists still
  // exist; the base class then destroys the drivers and the platform.
  void TearDown() override {
    ResetEngineTables();
    ResetPackageNotificationState();
    BoardEngineWorld::TearDown();
  }

  // The driver object is kept in drivers_, and the newest one is drivers_.back(), which the tests
  // use to unpublish. The handle is returned as the integer that pages and controls store in
  // HiiHandle. Publishing alone does not change the tables; a replay has to follow.
  UINT64 PublishNic(const std::vector<UINT8> &Forms = NicForms()) {
    drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), kNicVendorGuid));
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(drivers_.back()->Publish(fwbuild::PackageListBuilder(kNicVendorGuid).Add(Forms).Build(), &handle),
              EFI_SUCCESS);
    return (UINT64)(UINTN)handle;
  }

  // Returns page indexes, not form ids. A page whose list has gone may still sit in the tables, so
  // matching the handle is not enough and IsLivePage decides.
  std::vector<UINTN> LivePagesOf(UINT64 Handle) const {
    std::vector<UINTN> pages;
    for (UINTN i = 0; i < PageCount(gForms.Tables); ++i) {
      const SetupPage *p = PageAt(gForms.Tables, i);
      if (p != nullptr && p->HiiHandle == Handle && IsLivePage(p)) pages.push_back(i);
    }
    return pages;
  }

  // Starts at 1 to leave out the root page. The ids come in page order, so comparing two results
  // also shows whether pages have moved.
  std::vector<UINT16> LiveFormIds() const {
    std::vector<UINT16> ids;
    for (UINTN i = 1; i < PageCount(gForms.Tables); ++i) {
      const SetupPage *p = PageAt(gForms.Tables, i);
      if (p != nullptr && IsLivePage(p)) ids.push_back(p->FormId);
    }
    return ids;
  }
};

TEST_F(BoardMerge, ADriversFormsJoinTheBoardsTablesAsADynamicPageAndLeaveAgain) {
  const EngineTables &t = gForms.Tables;
  ASSERT_TRUE(gMerge.RunTimeTables);
  const UINTN boardPages = PageCount(t);
  const UINTN boardVariables = VariableCount(t);
  ASSERT_EQ(boardPages, 18u);
  ASSERT_GE(boardVariables, board::kBoardVariables.size());
  const std::vector<UINT16> boardForms = LiveFormIds();
  // Copied as a number because the root page grows by an entry on the merge. The old count is then
  // the index of that new entry.
  const UINT32 rootEntries = PageAt(t, 0)->ControlCount;
  // The board's variables-only list has no precompiled page, so the merge parses and counts it.
  const UINT64 boardDynamic = ReadDynamicPageCount();
  EXPECT_EQ(boardDynamic, 1u);
  const SetupControl *tuning = ControlAtOffset(t, board::kSetupIndex, board::setup::TuningMode.offset);
  ASSERT_NE(tuning, nullptr);
  // Keeps the id rather than relying on the control pointer, which is looked up again after the
  // merge has rebuilt or extended the tables.
  const UINT16 tuningQuestion = tuning->QuestionId;

  const UINT64 nic = PublishNic();
  ASSERT_NE(nic, 0u);
  EXPECT_TRUE(gPackageNotifications.Pending);
  EXPECT_EQ(PageCount(gForms.Tables), boardPages);  // only queued until the main loop replays

  ReplayPackageNotifications();
  EXPECT_FALSE(gPackageNotifications.Pending);
  // One form gives one page, and its index is used below both while the page is live and after it
  // has been dropped.
  const std::vector<UINTN> nicPages = LivePagesOf(nic);
  ASSERT_EQ(nicPages.size(), 1u);
  EXPECT_EQ(PageCount(gForms.Tables), boardPages + 1);
  // The form set's "Setup" placeholder takes the next index and its own varstore the one after.
  EXPECT_EQ(VariableCount(gForms.Tables), boardVariables + 2);
  EXPECT_EQ(ReadDynamicPageCount(), boardDynamic + 1);

  const SetupPage *page = PageAt(gForms.Tables, nicPages[0]);
  EXPECT_EQ(page->FormId, kNicFormId);
  EXPECT_EQ(page->TitleStringId, kNicTitle);  // a top-level dynamic page shows its form set's title
  // The mask leaves other flags out of the comparison but requires both of these to be set.
  EXPECT_EQ(page->PageFlags & (kPageDynamicTopLevel | kPageHostedDynamic),
            kPageDynamicTopLevel | kPageHostedDynamic);
  EXPECT_EQ(page->ParentPageId, gForms.DynamicHostPageId);
  UINT16 found = 0;
  // The lookup yields a page index through found, so it is compared with the index from
  // LivePagesOf and not with the form id.
  ASSERT_EQ(FindPageByGuidAndForm(kNicFormSetGuid, kNicFormId, &found), EFI_SUCCESS);
  EXPECT_EQ(found, nicPages[0]);

  // Its two questions on its own variable; the root page leads to it.
  ASSERT_EQ(page->ControlCount, 2u);
  struct Expected {
    ControlType type;
    UINT16 questionId, width;
  };
  constexpr Expected kControls[] = {{ControlType::Numeric, 1, 2}, {ControlType::CheckBox, 2, 1}};
  for (UINT32 j = 0; j < 2; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ControlType, (UINT16)kControls[j].type) << j;
    EXPECT_EQ(c->QuestionId, kControls[j].questionId) << j;
    EXPECT_EQ(c->ValueWidth, kControls[j].width) << j;
    // Both questions belong to "NicCfg" at boardVariables + 1; the index before it is the
    // placeholder's.
    EXPECT_EQ(c->VariableIndex, boardVariables + 1) << j;
    EXPECT_EQ(c->HiiHandle, nic) << j;
    ASSERT_NE(QuestionOpcodeOf(c), nullptr) << j;
    // Gives 0 for the numeric and 2 for the check box, the offsets set in NicForms.
    EXPECT_EQ(GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle), 2 * j) << j;
  }
  const SetupVariable *placeholder = VariableAt(gForms.Tables, (UINT32)boardVariables);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(Utf16ToUtf8(placeholder->Name), "Setup");
  EXPECT_TRUE(placeholder->VariableGuid == kNicFormSetGuid);
  // The placeholder shares the name "Setup" with the board's real variable, so it differs by its
  // GUID and carries the flag that keeps it from being written.
  EXPECT_EQ(placeholder->VariableFlags & kVariableNeverWritten, kVariableNeverWritten);
  const SetupVariable *cfg = VariableAt(gForms.Tables, (UINT32)boardVariables + 1);
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(Utf16ToUtf8(cfg->Name), "NicCfg");
  EXPECT_TRUE(cfg->VariableGuid == kNicFormSetGuid);
  EXPECT_EQ(cfg->Size, 4u);
  EXPECT_EQ((UINT64)cfg->HiiHandle, nic);

  const SetupPage *root = PageAt(gForms.Tables, 0);
  ASSERT_EQ(root->ControlCount, rootEntries + 1);
  const SetupControl *entry = ControlAt(gForms.Tables, root, rootEntries);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ControlType, (UINT16)ControlType::Submenu);
  EXPECT_EQ(entry->DestinationPageId, nicPages[0]);
  EXPECT_EQ((UINT64)entry->HiiHandle, nic);

  // The board's own pages and questions are untouched by the join.
  std::vector<UINT16> withNic = boardForms;
  // The new form id is expected at the end, which shows that the board's pages kept their indexes
  // and order.
  withNic.push_back(kNicFormId);
  EXPECT_EQ(LiveFormIds(), withNic);
  tuning = ControlAtOffset(gForms.Tables, board::kSetupIndex, board::setup::TuningMode.offset);
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->QuestionId, tuningQuestion);

  // The driver's list goes: its page is dropped and every lookup passes it by.
  ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)nic), EFI_SUCCESS);
  ReplayPackageNotifications();
  EXPECT_FALSE(gPackageNotifications.Pending);
  EXPECT_TRUE(LivePagesOf(nic).empty());
  // The page keeps its slot and is only marked as no longer live, so the indexes of other pages do
  // not shift on a removal.
  EXPECT_FALSE(IsLivePage(PageAt(gForms.Tables, nicPages[0])));
  EXPECT_EQ(FindPageByGuidAndForm(kNicFormSetGuid, kNicFormId, &found), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ReadDynamicPageCount(), boardDynamic);
  EXPECT_EQ(LiveFormIds(), boardForms);
  // The root page's entry also stays in place, with its handle cleared to 0. Code that walks the
  // root's controls has to expect such entries.
  EXPECT_EQ((UINT64)ControlAt(gForms.Tables, PageAt(gForms.Tables, 0), rootEntries)->HiiHandle, 0u);
  const SetupPage *dropped = PageAt(gForms.Tables, nicPages[0]);
  for (UINT32 j = 0; j < dropped->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, dropped, j);
    // The controls of a dropped page remain readable, but their opcodes do not resolve any more. A
    // caller has to test the result for null before using it, as ControlAtOffset does.
    EXPECT_EQ(QuestionOpcodeOf(c), nullptr) << j;
  }
  EXPECT_NE(ControlAtOffset(gForms.Tables, board::kSetupIndex, board::setup::TuningMode.offset), nullptr);
}

TEST_F(BoardMerge, AConditionOnALateListsNewVariableHoldsOnArrivalAndAfterEveryReturn) {
  // The first pass is the arrival and the other three are returns of the same form set, each under
  // a newly created driver.
  for (int cycle = 0; cycle < 4; ++cycle) {
    // The log is cleared on each pass, so a message from an earlier cycle can neither satisfy nor
    // break the checks below.
    platform().StatusCodes().Clear();
    const UINT64 nic = PublishNic(ConditionForms());
    ReplayPackageNotifications();
    const std::vector<UINTN> pages = LivePagesOf(nic);
    ASSERT_EQ(pages.size(), 1u) << cycle;
    const SetupPage *page = PageAt(gForms.Tables, pages[0]);
    const SetupControl *hidden = nullptr;
    const SetupControl *undefined = nullptr;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *c = ControlAt(gForms.Tables, page, j);
      if (c->QuestionId == 1) hidden = c;
      if (c->QuestionId == 3) undefined = c;
    }
    ASSERT_NE(hidden, nullptr) << cycle;
    ASSERT_NE(undefined, nullptr) << cycle;
    EXPECT_EQ(EvaluateControlState(hidden), ControlState::Hidden) << cycle;
    // The space after the 1 keeps the text from matching questions such as 10 or 12.
    EXPECT_FALSE(platform().StatusCodes().Contains("Condition of question 1 ")) << cycle;
    // A condition whose question has no value does not hold, and the log says why.
    EXPECT_EQ(EvaluateControlState(undefined), ControlState::Normal) << cycle;
    EXPECT_TRUE(platform().StatusCodes().Contains("Condition of question 3 on page")) << cycle;

    ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)nic), EFI_SUCCESS);
    ReplayPackageNotifications();
    // The replay leaves the dropped page in its slot, so dead pages are dealt with here before the
    // next pass publishes the same form set again.
    ASSERT_EQ(DropDeadPages(), EFI_SUCCESS);
  }
}

TEST_F(BoardMerge, QuestionsWithoutStorageShareNoCacheEntry) {
  // Read before the driver arrives, as the size to compare with once the writes have been refused.
  const UINTN setupSize = gVariableCache.Working[board::kSetupIndex].Size;
  const UINT64 nic = PublishNic(StoragelessForms());
  ReplayPackageNotifications();
  const std::vector<UINTN> pages = LivePagesOf(nic);
  ASSERT_EQ(pages.size(), 1u);
  const SetupPage *page = PageAt(gForms.Tables, pages[0]);
  ASSERT_EQ(page->ControlCount, 3u);
  const SetupControl *first = ControlAt(gForms.Tables, page, 0);
  const SetupControl *second = ControlAt(gForms.Tables, page, 1);
  for (UINT32 j = 0; j < 3; ++j) EXPECT_EQ(ControlAt(gForms.Tables, page, j)->VariableIndex, kNoVariableIndex) << j;

  const UINT16 value = 0x1234;
  // Both actions have the same index and offset, so a cache that accepted them would give them one
  // shared entry. Taken as a real location, offset 0xFFFF with width 2 would need an entry of
  // 65537 bytes.
  EXPECT_EQ(gForms.Services->WriteCachedValue(first->VariableIndex, 0xFFFF, 2, &value), EFI_NOT_FOUND);
  UINT16 other = 0;
  // Reads through the second question what was written through the first: it has to fail and leave
  // other at 0, not return 0x1234.
  EXPECT_TRUE(EFI_ERROR(gForms.Services->ReadCachedValue(second->VariableIndex, 0xFFFF, 2, &other)));
  EXPECT_EQ(other, 0u);
  // No entry grew to hold them: the board's "Setup" keeps its size.
  EXPECT_EQ(gVariableCache.Working[board::kSetupIndex].Size, setupSize);
  // A refused write must not count as a changed setting either.
  EXPECT_EQ(gSettingsChanged, 0);
}

TEST_F(BoardMerge, ASaveANoSubmitCheckStopsShowsTheSubmitErrorOnTheConsole) {
  host::HostConsole &console = platform().Attach(std::make_unique<host::HostConsole>());
  ASSERT_EQ(console.InstallAll(st()), EFI_SUCCESS);
  // The boot console and the languages a setup session runs with.
  InitPostConsole();
  StartPostScreen();
  InitPlatformLanguages();
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  // Attributes 7 are non-volatile, boot service and runtime access; size 6 is the five characters
  // of "en-US" and the terminating zero.
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &global, 7, 6, const_cast<char *>("en-US")),
            EFI_SUCCESS);
  EFI_STRING_ID error = 0;
  // Published directly instead of through PublishNic, which wraps a form package alone and would
  // leave out the error string.
  drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), kNicVendorGuid));
  EFI_HII_HANDLE handle = nullptr;
  ASSERT_EQ(drivers_.back()->Publish(NoSubmitListWith(&error), &handle), EFI_SUCCESS);
  ReplayPackageNotifications();
  ASSERT_EQ(LivePagesOf((UINT64)(UINTN)handle).size(), 1u);

  // Reads the screen anew on each call, so the same lambda serves both saves.
  auto screen = [&] {
    std::string all;
    for (const std::string &line : console.Text().ScreenLines()) all += line + "\n";
    return all;
  };
  // The post manager's box, dismissed by the user.
  console.Keyboard().Press(0, u'\r');
  // The key has to be queued before this call, because the box waits for it inside the save.
  // EFI_ABORTED is the result of the failed check, not of the key.
  EXPECT_EQ(SaveAllSetupVariables(), EFI_ABORTED);
  EXPECT_NE(screen().find("Submit error"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Fan curve out of range"), std::string::npos) << screen();

  // No box can be shown (the post manager is gone): the text goes straight to the console.
  ClearScreenAndConsole();
  // Uninstalling needs the exact interface pointer that was installed, so it is located first and
  // passed with the driver's protocol handle.
  VOID *post = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &post), EFI_SUCCESS);
  ASSERT_EQ(bs()->UninstallProtocolInterface(gStartup.ProtocolHandle, const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), post),
            EFI_SUCCESS);
  // No key is queued this time: without a box there is nothing to dismiss. The screen was cleared
  // above, so the text found below comes from this save.
  EXPECT_EQ(SaveAllSetupVariables(), EFI_ABORTED);
  EXPECT_NE(screen().find("Submit error"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Fan curve out of range"), std::string::npos) << screen();
}

TEST_F(BoardMerge, AMergeAfterARemovalKeepsEachWorkingValueWithItsVariable) {
  // Another driver's list first, so the NIC's variables come after its own.
  constexpr EFI_GUID kOtherSet = {0x6e1c0011, 0x7a2b, 0x4c3d, {0x9e, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x78}};
  fwbuild::IfrBuilder b;
  b.FormSet(kOtherSet, kNicTitle, kNicTitle + 1).VarStore(kOtherSet, 1, 2, "OtherCfg");
  b.Form(1, kNicTitle + 2).CheckBox(NicQuestion(7, 0)).End();
  b.End();
  drivers_.push_back(std::make_unique<fakes::FakeHiiDriver>(st(), kOtherSet));
  EFI_HII_HANDLE other = nullptr;
  ASSERT_EQ(drivers_.back()->Publish(fwbuild::PackageListBuilder(kOtherSet).Add(b.FormPackage()).Build(), &other),
            EFI_SUCCESS);
  // Kept as a raw pointer because PublishNic appends another driver and drivers_.back() then means
  // that one. Growth of the vector moves the unique_ptrs but not the driver they own, so the
  // pointer stays valid.
  fakes::FakeHiiDriver *otherDriver = drivers_.back().get();
  const UINT64 nic = PublishNic();
  // Both lists were queued by now, and one replay takes them in, the other driver's first.
  ReplayPackageNotifications();

  // Searches again on each call, because a merge can change the page index, the control's address
  // and its variable index. Control 0 is the numeric; null means that the NIC does not have
  // exactly one live page.
  auto nicNumeric = [&]() -> const SetupControl * {
    const std::vector<UINTN> pages = LivePagesOf(nic);
    if (pages.size() != 1) return nullptr;
    return ControlAt(gForms.Tables, PageAt(gForms.Tables, pages[0]), 0);
  };
  ASSERT_NE(nicNumeric(), nullptr);
  const UINT32 before = nicNumeric()->VariableIndex;
  const UINT16 value = 1234;
  // The value sits only in the working cache under the old index, so a merge that rebuilt the
  // tables without carrying the cache along would lose it or leave it with another variable.
  ASSERT_EQ(WriteCachedValue(before, 0, 2, &value), EFI_SUCCESS);

  ASSERT_EQ(otherDriver->Unpublish(other), EFI_SUCCESS);
  ReplayPackageNotifications();
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  ASSERT_NE(nicNumeric(), nullptr);
  const UINT32 after = nicNumeric()->VariableIndex;
  // A list takes two indexes, its placeholder and its varstore. With N variables before both
  // lists, "NicCfg" starts at N + 3 and can move down to N + 1 once the other list's pair is gone.
  EXPECT_LT(after, before);
  UINT16 read = 0;
  // Reads at the new index: getting 1234 back shows that the value followed its variable and not
  // its old position.
  ASSERT_EQ(ReadCachedValue(after, 0, 2, &read, FALSE), EFI_SUCCESS);
  EXPECT_EQ(read, value);
  // The cache is indexed by variable index, so it has to keep one entry for each variable in the
  // tables.
  EXPECT_EQ(gVariableCache.WorkingCount, VariableCount(gForms.Tables));
}

}  // namespace
}  // namespace vexo::test
