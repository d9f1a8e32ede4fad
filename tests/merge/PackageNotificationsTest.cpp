// Package lists that come and go while setup runs: queued by the database's notifications and
// replayed between two passes of the main loop.
#include "MergeWorld.h"
#include "engine/merge/DynamicPages.h"
#include "engine/merge/PackageNotifications.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kDynamicVendor = {0xd0d0d0e1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 14}};

class PackageNotifications : public MergeWorld {
 protected:
  // Compiles a form set, publishes the same one and merges it, so each test starts from finished
  // tables with no dynamic pages. Lists published after this reach the tables through the
  // notification queue.
  void SetUp() override {
    MergeWorld::SetUp();
    LoadSetupData({MainForms(kTestFormSetGuid)});
    Publish(MainForms(kTestFormSetGuid));
    ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  }
};

TEST_F(PackageNotifications, AListAddedAndRemovedWhileSetupRunsGetsPagesThatGoAgain) {
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kDynamicVendor);
  EXPECT_TRUE(gPackageNotifications.Pending);
  EXPECT_TRUE(PagesOf(driver).empty());  // only queued

  ReplayPackageNotifications();
  EXPECT_FALSE(gPackageNotifications.Pending);
  const std::vector<UINTN> pages = PagesOf(driver);
  // DriverForms holds a single form, hence one page.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ReadDynamicPageCount(), 1u);
  UINT16 found = 0;
  EXPECT_EQ(FindPageByGuidAndForm(kThirdFormSetGuid, 1, &found), EFI_SUCCESS);

  // The user is placed on the page about to vanish, which is what the leave request below depends
  // on.
  gMerge.CurrentPageId = (UINT16)pages[0];
  ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)driver), EFI_SUCCESS);
  ReplayPackageNotifications();
  // Removal keeps the page's slot, so the index taken earlier still finds it. The slot only
  // changes its handle to the dropped value.
  const SetupPage *page = PageAt(gForms.Tables, pages[0]);
  EXPECT_EQ((UINT64)page->HiiHandle, kDroppedPageHandle);
  EXPECT_TRUE(gMerge.LeavePageRequested);
  // No pointer into the removed forms survives, and lookups pass the dropped page by.
  for (UINTN j = 0; j < page->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    EXPECT_EQ((UINT64)c->QuestionOpcode, 0u);
    EXPECT_EQ((UINT64)c->ConditionChain, 0u);
    EXPECT_EQ((UINT64)c->HiiHandle, 0u);
  }
  EXPECT_EQ(FindPageByGuidAndForm(kThirdFormSetGuid, 1, &found), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ReadDynamicPageCount(), 0u);

  // The second stage of removal: the replay marks the page as dropped, and this call then clears
  // its handle to 0.
  EXPECT_EQ(DropDeadPages(), EFI_SUCCESS);
  EXPECT_EQ((UINT64)page->HiiHandle, 0u);
  EXPECT_FALSE(gMerge.ReparseMode);
}

TEST_F(PackageNotifications, ARemoveThenNewOfOneListInOnePassCancelsBoth) {
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kDynamicVendor);
  ReplayPackageNotifications();
  const UINTN tables = PageCount(gForms.Tables);
  const std::vector<UINT8> package = DriverForms(kThirdFormSetGuid);
  // Both events are queued by hand while the driver's list stays published. Cancelling them must
  // leave the existing page alone: neither dropped by the removal nor doubled by the new package.
  QueuePackageNotification(EFI_HII_PACKAGE_FORMS, nullptr, nullptr, (EFI_HII_HANDLE)(UINTN)driver,
                           EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  // The call takes a pointer to the package header, and the named vector keeps those bytes alive
  // through the replay.
  QueuePackageNotification(EFI_HII_PACKAGE_FORMS, nullptr, (const EFI_HII_PACKAGE_HEADER *)package.data(),
                           (EFI_HII_HANDLE)(UINTN)driver, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  ReplayPackageNotifications();
  EXPECT_TRUE(gPackageNotifications.Queue.empty());
  EXPECT_EQ(PageCount(gForms.Tables), tables);
  EXPECT_EQ(PagesOf(driver).size(), 1u);
  EXPECT_EQ(ReadDynamicPageCount(), 1u);
}

TEST_F(PackageNotifications, AListAnnouncedAndGoneWithinOnePassLeavesNoPages) {
  const UINTN tables = PageCount(gForms.Tables);
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kDynamicVendor);
  // The list is already gone from the database when the replay runs, so its queued arrival has no
  // forms left to turn into pages.
  ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)driver), EFI_SUCCESS);
  ReplayPackageNotifications();
  EXPECT_EQ(PageCount(gForms.Tables), tables);
  EXPECT_EQ(ReadDynamicPageCount(), 0u);
}

TEST_F(PackageNotifications, TheDynamicPageCountNeverGoesBelowZero) {
  ASSERT_EQ(ReadDynamicPageCount(), 0u);
  // No list in this test has this handle, so there is nothing to take off the count. The second
  // call checks that repeating it does no harm either.
  RemoveDynamicPages(0x1234);
  RemoveDynamicPages(0x1234);
  EXPECT_EQ(ReadDynamicPageCount(), 0u);
}

TEST_F(PackageNotifications, AListSkippedByItsClassLeavesTheDynamicPageCountAsItWas) {
  // This list has the default setup class and raises the count to 1. Without it, a wrong decrement
  // for the skipped list could hide behind the floor at zero.
  const UINT64 counted = Publish(DriverForms(kOtherFormSetGuid), kDynamicVendor);
  ReplayPackageNotifications();
  ASSERT_EQ(ReadDynamicPageCount(), 1u);
  const UINT64 skipped = Publish(DriverForms(kThirdFormSetGuid, 1, {kOtherClassGuid}), kDynamicVendor);
  ReplayPackageNotifications();
  EXPECT_TRUE(PagesOf(skipped).empty());
  EXPECT_EQ(ReadDynamicPageCount(), 1u);
  // Removing a list that never got pages must not take away the other list's share, so the count
  // stays 1 and does not fall to 0.
  ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)skipped), EFI_SUCCESS);
  ReplayPackageNotifications();
  EXPECT_EQ(ReadDynamicPageCount(), 1u);
  EXPECT_EQ(PagesOf(counted).size(), 1u);
}

TEST_F(PackageNotifications, AThousandAddsAndRemovalsOfOneListKeepTheTablesTheirSize) {
  struct Sizes {
    UINTN pages, controls, variables, records, rootEntries;
    bool operator==(const Sizes &) const = default;
  };
  // Besides pages, this measures what one added list can leave behind: controls, variables, handle
  // records and entries on page 0.
  auto sizes = [] {
    return Sizes{PageCount(gForms.Tables), gForms.Builders.Controls.size(), VariableCount(gForms.Tables),
                 gForms.HiiHandles.size(), PageAt(gForms.Tables, 0)->ControlCount};
  };
  auto cycle = [&] {
    const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kDynamicVendor);
    ReplayPackageNotifications();
    ASSERT_EQ(PagesOf(driver).size(), 1u);
    ASSERT_EQ(drivers_.back()->Unpublish((EFI_HII_HANDLE)(UINTN)driver), EFI_SUCCESS);
    // The fake driver is destroyed once its list is withdrawn, so drivers_ does not grow over the
    // cycles.
    drivers_.pop_back();
    ReplayPackageNotifications();
    // Dead pages are dropped in each cycle, so the next one starts with no page still waiting in
    // the dropped state.
    ASSERT_EQ(DropDeadPages(), EFI_SUCCESS);
  };
  // The first cycle may enlarge the tables, so the baseline is taken after it. The thousand that
  // follow must then fit in the room it left.
  cycle();
  const Sizes first = sizes();
  for (int i = 0; i < 1000; ++i) {
    cycle();
    // A fatal assertion inside the lambda returns only from the lambda, so the loop has to check
    // for it and stop.
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(sizes(), first);
  // The list still comes back whole after them.
  const UINT64 driver = Publish(DriverForms(kThirdFormSetGuid), kDynamicVendor);
  ReplayPackageNotifications();
  ASSERT_EQ(PagesOf(driver).size(), 1u);
  const SetupPage *page = PageAt(gForms.Tables, PagesOf(driver)[0]);
  // Both questions must return in form order, the numeric 40 before the check box 41, which shows
  // that reused room holds no stale controls.
  ASSERT_EQ(page->ControlCount, 2u);
  EXPECT_EQ(ControlAt(gForms.Tables, page, 0)->QuestionId, 40u);
  EXPECT_EQ(ControlAt(gForms.Tables, page, 1)->QuestionId, 41u);
  EXPECT_EQ(ReadDynamicPageCount(), 1u);
}

}  // namespace
}  // namespace vexo::test
