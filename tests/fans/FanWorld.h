// The readouts' world with what the fan settings read: "TavoFanConfig", the calibration and
// monitor-feature variables, a board controller with the temperature offset, and a fan chip
// stand-in that keeps banks 0 and 2 and logs every write in order.
#pragma once

#include <uefi/BoardRegister.h>
#include <uefi/FanHardware.h>

#include <array>
#include <tuple>
#include <vector>

#include "ReadoutsWorld.h"
#include "engine/forms/MainFormSet.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/fans/FanProgramming.h"
#include "pages/fans/FanRecords.h"
#include "pages/fans/FanVariables.h"

namespace vexo::test {

// Gives the fan tests in-memory variables and two fake firmware protocols. The chip callbacks
// receive no context pointer, so the static fanWorld_ leads them to the running fixture; SetUp
// sets it before a test can install a protocol. Register writes land in banks and, in order, in
// log, and reads return what banks holds, so a test can preset a register or check a sequence.
struct RegWrite {
  UINT8 bank, reg, value;
  bool operator==(const RegWrite &) const = default;
};
// The casts matter: a UINT8 would be printed as a character. The stream is returned to decimal for
// whatever follows.
inline std::ostream &operator<<(std::ostream &os, const RegWrite &w) {
  return os << "{" << (int)w.bank << ", 0x" << std::hex << (int)w.reg << ", 0x" << (int)w.value << std::dec << "}";
}

class FanWorld : public ReadoutsWorld {
 protected:
  void SetUp() override {
    ReadoutsWorld::SetUp();
    fanWorld_ = this;
    // The full size; a test that needs a short variable assigns fewer bytes.
    fanConfig.assign(110, 0);
  }
  void TearDown() override {
    // From here on a callback would dereference null, so nothing in the base teardown may reach
    // the fakes.
    fanWorld_ = nullptr;
    ReadoutsWorld::TearDown();
  }

  void InstallFanChip() {
    chip_.ReadRegister = ReadReg;
    chip_.WriteRegister = WriteReg;
    InstallFakeProtocol(FAN_HARDWARE_PROTOCOL_GUID, &chip_);
  }
  void InstallTemperatureOffset(UINT8 offset) {
    offset_ = offset;
    registers_.Open = Open;
    registers_.Read = ReadBoardReg;
    InstallFakeProtocol(BOARD_REGISTER_PROTOCOL_GUID, &registers_);
  }
  void SetVariable(const CHAR16 *name, const EFI_GUID &guid, const void *data, UINTN size) {
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid),
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, size,
                                const_cast<void *>(data)),
              EFI_SUCCESS);
  }
  // The id must be one that FindFan knows, as its result is not checked. The pointer lasts until
  // fans reallocates.
  UINT8 *Block(UINT32 fanId) { return fans.data() + pages::FindFan(fanId)->block; }

  std::array<std::array<UINT8, 256>, 3> banks{};
  std::vector<RegWrite> log;

 private:
  static EFI_STATUS EFIAPI ReadReg(UINT8 bank, UINT8 reg, UINT8 *value) {
    *value = fanWorld_->banks[bank][reg];
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI WriteReg(UINT8 bank, UINT8 reg, UINT8 value) {
    fanWorld_->banks[bank][reg] = value;
    fanWorld_->log.push_back({bank, reg, value});
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Open(BOARD_REGISTER_PROTOCOL *, UINT8 *ready) {
    *ready = 1;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI ReadBoardReg(BOARD_REGISTER_PROTOCOL *, UINT32 reg, UINT8 *value) {
    // Other registers fail, so the offset can't be picked up through a wrong register number.
    if (reg != BOARD_REGISTER_TEMPERATURE_OFFSET) return EFI_NOT_FOUND;
    *value = fanWorld_->offset_;
    return EFI_SUCCESS;
  }

  static inline FanWorld *fanWorld_ = nullptr;
  FAN_HARDWARE_PROTOCOL chip_{};
  BOARD_REGISTER_PROTOCOL registers_{};
  UINT8 offset_ = 0;
};

}  // namespace vexo::test
