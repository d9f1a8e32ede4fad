/*
 * Shows that a reset arrives as a thrown host::PlatformReset, whether it is asked for through
 * ResetSystem or by a write to the board's reset port. The exception passes through EFIAPI frames
 * and destroys their locals on the way.
 */
#include "BoardModel.h"
#include "PlatformFixture.h"

#include <uefi/BoardBus.h>

namespace vexo::test {
namespace {

class ResetTest : public PlatformFixture {};

// Set by DriverLikeEntry, which must run before DriverLikeReset uses it.
EFI_RUNTIME_SERVICES *gTestRt = nullptr;
int gCleanups = 0;

struct Cleanup {
  ~Cleanup() { ++gCleanups; }
};

// Stands in for driver code: an EFIAPI frame with a local that must be destroyed on unwind.
EFI_STATUS EFIAPI DriverLikeReset(EFI_RESET_TYPE type) {
  Cleanup cleanup;
  gTestRt->ResetSystem(type, EFI_SUCCESS, 0, nullptr);
  return EFI_ABORTED;  // never reached
}

EFI_STATUS EFIAPI DriverLikeEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *st) {
  gTestRt = st->RuntimeServices;
  return DriverLikeReset(EfiResetWarm);
}

TEST_F(ResetTest, ResetSystemUnwindsThroughEfiapiFrames) {
  gCleanups = 0;
  try {
    DriverLikeEntry(nullptr, st());
    FAIL() << "ResetSystem returned";
  } catch (const host::PlatformReset &reset) {
    EXPECT_EQ(reset.type, EfiResetWarm);
    EXPECT_EQ(reset.status, EFI_SUCCESS);
  }
  // Exactly one destruction: the local in DriverLikeReset was unwound, not skipped.
  EXPECT_EQ(gCleanups, 1);
}

TEST_F(ResetTest, ResetControlPortResets) {
  EFI_GUID guid = VEXO_BOARD_BUS_PROTOCOL_GUID;
  BOARD_BUS_PROTOCOL *bus = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(&guid, nullptr, reinterpret_cast<VOID **>(&bus)), EFI_SUCCESS);
  // Stands outside any try block, so a reset thrown here would fail the test.
  bus->IoWrite(bus, BOARD_PORT_RESET_CONTROL, BoardBusWidth8, 0x02);  // not a reset command
  struct Case {
    UINT8 value;
    EFI_RESET_TYPE type;
  } cases[] = {{0x06, EfiResetWarm}, {0x0E, EfiResetCold}};
  for (const auto &c : cases) {
    try {
      bus->IoWrite(bus, BOARD_PORT_RESET_CONTROL, BoardBusWidth8, c.value);
      // Reached only if the write returned normally. It does not end the test, so the other value
      // is still tried.
      ADD_FAILURE() << "no reset for " << (int)c.value;
    } catch (const host::PlatformReset &reset) {
      EXPECT_EQ(reset.type, c.type);
    }
  }
}

}  // namespace
}  // namespace vexo::test
