/*
 * Checks what the platform object does around the boot services: the order in which attached
 * components are destroyed, routing of image calls, virtual time and the state of a fresh boot.
 * Components and notify functions report through globals, which each test resets first. FakeImages
 * turns Exit into a thrown host::ImageExit that its own StartImage catches, so control leaves the
 * image without returning through its code.
 */
#include "ImageServices.h"
#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace vexo::test {
namespace {

class PlatformTest : public PlatformFixture {};

// Global because the destructors write it after the platform has taken ownership of the
// components, when the test no longer holds a pointer to them.
std::vector<std::string> gDestroyed;

// A host component that still uses the boot services while it is destroyed.
template <int N>
struct Component {
  explicit Component(EFI_BOOT_SERVICES *services) : bs(services) { bs->AllocatePool(EfiBootServicesData, 8, &block); }
  ~Component() {
    // FreePool succeeds only if the pool still knows the block, so "freed" shows that the services
    // outlived this component.
    gDestroyed.push_back(std::to_string(N) + (bs->FreePool(block) == EFI_SUCCESS ? " freed" : " failed"));
  }
  EFI_BOOT_SERVICES *bs;
  VOID *block = nullptr;
};

// N makes each component a distinct type, which is what Find looks up: 1 is attached, 3 is not.
// Reboot destroys the old platform and with it the components, newest first.
TEST_F(PlatformTest, ComponentsGoNewestFirstWhileServicesStillWork) {
  gDestroyed.clear();
  platform().Attach(std::make_unique<Component<1>>(bs()));
  platform().Attach(std::make_unique<Component<2>>(bs()));
  EXPECT_NE(platform().Find<Component<1>>(), nullptr);
  EXPECT_EQ(platform().Find<Component<3>>(), nullptr);
  Reboot();
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"2 freed", "1 freed"}));
}

// Image services whose started image calls Exit from inside an EFIAPI entry point.
class FakeImages : public host::ImageServices {
 public:
  EFI_HANDLE image = reinterpret_cast<EFI_HANDLE>(0x1000);
  // Set only while the entry point is on the stack. Both the normal return and the ImageExit path
  // clear it, so a later Exit is refused.
  EFI_HANDLE running = nullptr;
  EFI_IMAGE_ENTRY_POINT entry = nullptr;
  EFI_SYSTEM_TABLE *st = nullptr;

  EFI_STATUS LoadImage(BOOLEAN, EFI_HANDLE, EFI_DEVICE_PATH_PROTOCOL *, VOID *, UINTN, EFI_HANDLE *out) override {
    *out = image;
    return EFI_SUCCESS;
  }
  EFI_STATUS StartImage(EFI_HANDLE handle, UINTN *exitDataSize, CHAR16 **exitData) override {
    running = handle;
    try {
      EFI_STATUS status = entry(handle, st);
      running = nullptr;
      return status;
    } catch (const host::ImageExit &exit) {
      running = nullptr;
      // Both outputs are optional, and the test passes null for each.
      if (exitDataSize != nullptr) *exitDataSize = exit.exitDataSize;
      if (exitData != nullptr) *exitData = exit.exitData;
      return exit.exitStatus;
    }
  }
  // Returns only to refuse a handle that is not running. For the running image it throws, so the
  // caller's next statement is not executed.
  EFI_STATUS Exit(EFI_HANDLE handle, EFI_STATUS status, UINTN size, CHAR16 *data) override {
    if (handle != running) {
      return EFI_INVALID_PARAMETER;
    }
    throw host::ImageExit{handle, status, size, data};
  }
  EFI_STATUS UnloadImage(EFI_HANDLE) override { return EFI_SUCCESS; }
};

EFI_STATUS EFIAPI ExitingEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  st->BootServices->Exit(image, EFI_ABORTED, 0, nullptr);
  return EFI_SUCCESS;  // never reached
}

TEST_F(PlatformTest, ImageServicesRouteAndExitUnwindsToStartImage) {
  EFI_HANDLE image = nullptr;
  EXPECT_EQ(bs()->LoadImage(FALSE, nullptr, nullptr, nullptr, 0, &image), EFI_UNSUPPORTED);
  FakeImages images;
  images.entry = ExitingEntry;
  images.st = st();
  platform().SetImageServices(&images);
  ASSERT_EQ(bs()->LoadImage(FALSE, nullptr, nullptr, nullptr, 0, &image), EFI_SUCCESS);
  EXPECT_EQ(bs()->StartImage(image, nullptr, nullptr), EFI_ABORTED);
  EXPECT_EQ(bs()->Exit(image, EFI_SUCCESS, 0, nullptr), EFI_INVALID_PARAMETER);  // not running
  // images is a local, so it is detached before it goes out of scope. Calls then get
  // EFI_UNSUPPORTED again, as before it was set.
  platform().SetImageServices(nullptr);
  EXPECT_EQ(bs()->StartImage(image, nullptr, nullptr), EFI_UNSUPPORTED);
}

bool gFlag = false;
VOID EFIAPI RaiseFlag(EFI_EVENT, VOID *) { gFlag = true; }

TEST_F(PlatformTest, RunUntilAdvancesVirtualTimeUpToTheLimit) {
  gFlag = false;
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RaiseFlag, nullptr, &timer), EFI_SUCCESS);
  // SetTimer counts in units of 100 ns: 25,000,000 x 100 ns = 2.5 s. RunUntil's limit and
  // NowMicros are in microseconds.
  ASSERT_EQ(bs()->SetTimer(timer, TimerRelative, 25'000'000), EFI_SUCCESS);  // 2.5 s
  EXPECT_TRUE(RunUntil([] { return gFlag; }, 10'000'000));
  EXPECT_EQ(platform().GetClock().NowMicros(), 2'500'000u);
  // A condition that stays false uses up the whole limit: 2.5 s + 1 s = 3.5 s. The first call
  // stopped early, at the timer, and not at its 10 s limit.
  EXPECT_FALSE(RunUntil([] { return false; }, 1'000'000));
  EXPECT_EQ(platform().GetClock().NowMicros(), 3'500'000u);
}

TEST_F(PlatformTest, MonotonicCountBelongsToOneBoot) {
  UINT64 first = 0, again = 0;
  ASSERT_EQ(bs()->GetNextMonotonicCount(&first), EFI_SUCCESS);
  ASSERT_EQ(bs()->GetNextMonotonicCount(&again), EFI_SUCCESS);
  EXPECT_EQ(again, first + 1);
  Reboot();
  UINT64 afterReboot = 0;
  ASSERT_EQ(bs()->GetNextMonotonicCount(&afterReboot), EFI_SUCCESS);
  EXPECT_EQ(afterReboot, first);  // a new boot's count does not carry the last one's
}

}  // namespace
}  // namespace vexo::test
