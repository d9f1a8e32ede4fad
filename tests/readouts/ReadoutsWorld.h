// The driver over a fresh platform with its library constructors run, the working copies of
// "Setup", "TavoFan", "TavoFanConfig" and the overclock store served by a stand-in of the engine's variable
// access protocol, and either stand-ins of the board's drivers (a monitor whose readings a
// test sets) or the demo board's hardware.
#pragma once

#include <uefi/BoardInfoData.h>
#include <uefi/CpuName.h>
#include <uefi/HardwareMonitor.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "board/devices/DemoBoardHardware.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"

namespace vexo::test {

// Serves only to get a handle that can be passed to the driver as its image handle.
inline constexpr EFI_GUID kReadoutsImageGuid = {0x3e0c59a2, 0x51d7, 0x4c08, {0x9b, 0x1e, 1, 2, 3, 4, 5, 6}};
inline constexpr EFI_GUID kOverclockStoreGuid = {
    0xc05fba7d, 0x7a92, 0x49e0, {0xbc, 0xee, 0x23, 0x3b, 0x14, 0xdc, 0xa8, 0x03}};

class ReadoutsWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetDriverState();
    current_ = this;
    imageHandle = InstallFakeProtocol(kReadoutsImageGuid, &marker_);
    RunLibraryConstructors(imageHandle, st());
    // The tests use bytes 440, the tuning mode, and 441, the switch for page animation.
    setup.assign(443, 0);
    setup[440] = 1;
    // All zero means that no fan has a warning limit. fanConfig is left empty, so "TavoFanConfig"
    // counts as missing until a test fills it.
    fans.assign(90, 0);
    overclock.assign(32, 0);
  }
  void TearDown() override {
    ResetDriverState();
    current_ = nullptr;
    PlatformFixture::TearDown();
  }

  // The engine's variable access: the working copies below.
  void InstallVariableAccess() {
    access_.FindCachedVariable = FindCached;
    InstallFakeProtocol(SETUP_VARIABLE_ACCESS_PROTOCOL_GUID, &access_);
  }

  void UninstallVariableAccess() {
    // There is room for one handle only. If the protocol is on no handle or on several,
    // LocateHandle fails and nothing is removed.
    EFI_HANDLE handle = nullptr;
    UINTN size = sizeof(handle);
    if (EFI_ERROR(bs()->LocateHandle(ByProtocol, const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID), nullptr,
                                     &size, &handle))) {
      return;
    }
    // The interface must be the same pointer that was installed, hence &access_.
    bs()->UninstallProtocolInterface(handle, const_cast<EFI_GUID *>(&SETUP_VARIABLE_ACCESS_PROTOCOL_GUID), &access_);
  }

  // Stand-ins of the board's information and monitor drivers.
  void InstallBoardStandIns() {
    monitor_ = {Temperature, Voltage, FanSpeed};
    InstallFakeProtocol(HARDWARE_MONITOR_PROTOCOL_GUID, &monitor_);
    InstallFakeProtocol(BOARD_INFO_DATA_PROTOCOL_GUID, &info);
    dram_.GetVoltage = DramVoltage;
    InstallFakeProtocol(DRAM_VOLTAGE_PROTOCOL_GUID, &dram_);
  }

  void InstallCpuName(const std::string &name) {
    // The record keeps only a pointer to the characters, so they are copied into a member that
    // lives as long as the fixture.
    cpuName_ = name;
    cpuRecord_.Name = cpuName_.c_str();
    cpu_.GetRecord = CpuRecord;
    InstallFakeProtocol(CPU_NAME_PROTOCOL_GUID, &cpu_);
  }

  // The demo board's own drivers, from its values changed by Edit.
  void InstallDemoHardware(const std::function<void(host::BoardHardwareOptions &)> &Edit = {}) {
    host::BoardHardwareOptions options = board::DemoBoardHardwareOptions();
    if (Edit) Edit(options);
    ASSERT_EQ(host::InstallBoardHardware(platform(), options, &hardware), EFI_SUCCESS);
  }

  // The text of a board item (null when none was made), freed again.
  std::u16string ItemText(UINTN item, UINT64 *raw = nullptr) {
    CHAR16 *text = nullptr;
    EXPECT_EQ(pages::GetBoardItemText(item, &text, raw), EFI_SUCCESS);
    return Take(text);
  }
  std::u16string QuestionText(UINT16 id, UINT8 type) {
    CHAR16 *text = nullptr;
    EXPECT_EQ(pages::FormatBoardQuestionValue(id, type, &text), EFI_SUCCESS);
    return Take(text);
  }
  // Takes over the block and frees it, so the caller must not use the pointer afterwards. "(none)"
  // keeps a null text apart from an empty one.
  static std::u16string Take(CHAR16 *text) {
    if (text == nullptr) return u"(none)";
    std::u16string s(text);
    FreeAndClear(&text);
    return s;
  }

  EFI_HANDLE imageHandle = nullptr;
  std::vector<UINT8> setup, fans, fanConfig, overclock;
  std::map<UINT16, INT32> temperatures, voltages, fanSpeeds;  // by sensor id
  UINT64 dramMillivolts = 1200;
  BOARD_INFO_DATA_PROTOCOL info{3600, 1000, 36000, 2400, 16384};
  host::BoardHardware *hardware = nullptr;

 private:
  // Hands out the bytes of the test's own vector and no copy, so what the driver writes shows up
  // in setup or overclock directly. Resizing a vector may move its bytes and leave an earlier
  // pointer stale.
  static EFI_STATUS EFIAPI FindCached(const CHAR16 *Name, const EFI_GUID *Guid, UINT8 **Buffer, UINT64 *Size) {
    std::vector<UINT8> *copy = nullptr;
    const std::string name = Utf16ToUtf8(Name);
    if (name == "Setup") copy = &current_->setup;
    if (name == "TavoFan") copy = &current_->fans;
    if (name == "TavoFanConfig") copy = &current_->fanConfig;
    if (name == "VARSTORE_OCMR_SETTINGS_NAME" && *Guid == kOverclockStoreGuid) copy = &current_->overclock;
    // Clearing a vector is how a test makes its variable disappear.
    if (copy == nullptr || copy->empty()) return EFI_NOT_FOUND;
    *Buffer = copy->data();
    *Size = copy->size();
    return EFI_SUCCESS;
  }
  // A sensor that no test has set reads 0, which a fan item shows as "N/A".
  static INT32 Reading(const std::map<UINT16, INT32> &values, UINT16 sensor) {
    auto it = values.find(sensor);
    return it == values.end() ? 0 : it->second;
  }
  static INT32 EFIAPI Temperature(UINT16 sensor) { return Reading(current_->temperatures, sensor); }
  static INT32 EFIAPI Voltage(UINT16 sensor) { return Reading(current_->voltages, sensor); }
  static INT32 EFIAPI FanSpeed(UINT16 sensor) { return Reading(current_->fanSpeeds, sensor); }
  static EFI_STATUS EFIAPI CpuRecord(CPU_NAME_PROTOCOL *, UINTN, CPU_NAME_RECORD **Record) {
    *Record = &current_->cpuRecord_;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI DramVoltage(UINT64 *mv) {
    *mv = current_->dramMillivolts;
    return EFI_SUCCESS;
  }

  // Most of the callbacks get no pointer to an object, so they reach the running test through this
  // one. It allows one world at a time.
  static inline ReadoutsWorld *current_ = nullptr;
  UINT8 marker_ = 0;
  // The protocol database holds pointers to these members, so they have to stay in place for as
  // long as the protocols are installed.
  SetupVariableAccessProtocol access_{};
  HARDWARE_MONITOR_PROTOCOL monitor_{};
  BOARD_VOLTAGE_PROTOCOL dram_{};
  CPU_NAME_PROTOCOL cpu_{};
  CPU_NAME_RECORD cpuRecord_{};
  std::string cpuName_;
};

}  // namespace vexo::test
