// Every stored setting of the board's forms: where it lives (variable index, byte offset,
// width) and its standard and manufacturing defaults. The forms, the default stores and the
// first-boot value of each variable are all made from these fields.
#pragma once

#include <uefi/Uefi.h>

#include <array>
#include <utility>
#include <vector>

#include "board/data/BoardVariables.h"

namespace vexo::board {

struct SetupField {
  UINT16 variable;   // index into kBoardVariables
  UINT16 offset;
  UINT8 width;       // 1, 2, 4 or 8 bytes; larger fields (strings, lists) keep default 0
  UINT64 standard;
  UINT64 manufacturing;
};

constexpr SetupField S(UINT16 offset, UINT8 width, UINT64 standard, UINT64 manufacturing) {
  return {kSetupIndex, offset, width, standard, manufacturing};
}
constexpr SetupField S(UINT16 offset, UINT64 standard) { return S(offset, 1, standard, standard); }

namespace setup {
// Boot flow and fast boot.
inline constexpr SetupField FastBoot = S(4, 1, 0, 0);
inline constexpr SetupField NextBootAfterPowerLoss = S(5, 0);
// Trusted computing: the values the boot-event hooks write at setup entry, and the switch.
inline constexpr SetupField TpmFirmwareVersion = S(9, 4, 0, 0);   // bytes 9-12
inline constexpr SetupField TpmState = S(13, 1);
inline constexpr SetupField TpmVendor = S(14, 4, 0, 0);           // bytes 14-17
inline constexpr SetupField TpmAbsent = S(18, 1);
inline constexpr SetupField TpmInterface = S(19, 0);
inline constexpr SetupField TpmFamily = S(20, 0);
inline constexpr SetupField TpmActiveBanks = S(25, 0);
inline constexpr SetupField PcrBankSha1 = S(28, 0);
inline constexpr SetupField PcrBankSha256 = S(29, 0);
inline constexpr SetupField PcrBankSha384 = S(30, 0);
inline constexpr SetupField PcrBankSha512 = S(31, 0);
inline constexpr SetupField PcrBankSm3 = S(32, 0);
inline constexpr SetupField HashSha1 = S(33, 0);
inline constexpr SetupField HashSha256 = S(34, 0);
inline constexpr SetupField HashSha384 = S(35, 0);
inline constexpr SetupField HashSha512 = S(36, 0);
inline constexpr SetupField HashSm3 = S(37, 0);
inline constexpr SetupField SecurityDeviceSupport = S(40, 1);
// Processor.
inline constexpr SetupField SvmMode = S(50, 1);
inline constexpr SetupField CorePerformanceBoost = S(51, 1);
inline constexpr SetupField GlobalCState = S(52, 2);
inline constexpr SetupField SmtMode = S(53, 1);
inline constexpr SetupField CpuCoreRatio = S(54, 0);
inline constexpr SetupField CpuVoltageMode = S(55, 0);
inline constexpr SetupField CpuCoreVoltage = S(56, 2, 1100, 1100);
inline constexpr SetupField SocVoltage = S(58, 2, 1000, 1000);
inline constexpr SetupField LoadLineCalibration = S(60, 0);
inline constexpr SetupField VddpVoltage = S(62, 2, 900, 900);
// Chipset.
inline constexpr SetupField IntegratedGraphics = S(64, 0);
inline constexpr SetupField UmaFrameBuffer = S(65, 2);
inline constexpr SetupField PcieLinkSpeed = S(66, 0);
// Storage.
inline constexpr SetupField SataMode = S(70, 0);
inline constexpr SetupField SataHotPlug = S(71, 0);
inline constexpr SetupField SataController = S(246, 0);  // 1 disables the controller and its ports
// USB.
inline constexpr SetupField LegacyUsb = S(80, 0);
inline constexpr SetupField XhciHandOff = S(81, 1);
inline constexpr SetupField UsbMassStorage = S(82, 1);
inline constexpr SetupField UsbResetTimeout = S(84, 2, 20, 20);
// Onboard devices and power.
inline constexpr SetupField HdAudio = S(90, 1);
inline constexpr SetupField OnboardLan = S(91, 1);
inline constexpr SetupField ErpReady = S(95, 0);
inline constexpr SetupField RestoreOnPowerLoss = S(96, 0);
inline constexpr SetupField WakeOnLan = S(97, 0);
inline constexpr SetupField SerialPort = S(98, 1);
// Tweaker: memory and voltages.
inline constexpr SetupField MemoryFrequency = S(100, 2, 0, 0);
inline constexpr SetupField Vttddr = S(102, 2, 600, 600);
inline constexpr SetupField PllVoltage = S(104, 2, 1800, 1800);
inline constexpr SetupField SbVoltage = S(106, 2, 1050, 1050);
inline constexpr SetupField CldoVddp = S(108, 2, 950, 950);
inline constexpr SetupField VddgCcd = S(110, 2, 950, 950);
inline constexpr SetupField VddgIod = S(112, 2, 950, 950);
inline constexpr SetupField DramVoltage = S(114, 2, 1200, 1200);
// DRAM timings: 0 is Auto.
inline constexpr SetupField CasLatency = S(120, 0);
inline constexpr SetupField Trcdrd = S(121, 0);
inline constexpr SetupField Trcdwr = S(122, 0);
inline constexpr SetupField Trp = S(123, 0);
inline constexpr SetupField Tras = S(124, 0);
inline constexpr SetupField Trc = S(125, 0);
// Hardware monitor.
inline constexpr SetupField CpuTempWarning = S(144, 0);  // the fans' own settings are in "TavoFan"
// Boot.
inline constexpr SetupField FastBootPrompt = S(353, 0);  // with FastBootScope: the fast-boot key window
inline constexpr SetupField FastBootScope = S(354, 0);
inline constexpr SetupField NumLockState = S(355, 1);
inline constexpr SetupField BootClassOrder = S(360, 4, 0x04030201, 0x04030201);  // ordered list of 4 bytes
inline constexpr SetupField AssetTag = S(380, 0);  // 32-byte string, bytes 380-411
inline constexpr SetupField CsmChoice = S(425, 0);
inline constexpr SetupField CsmState = S(426, 1);
inline constexpr SetupField BootDeviceControl = S(431, 0);
inline constexpr SetupField NetworkBootPolicy = S(432, 5);
inline constexpr SetupField StorageBootPolicy = S(433, 5);
inline constexpr SetupField ExpansionBootPolicy = S(434, 2);
inline constexpr SetupField VideoBootPolicy = S(435, 5);
inline constexpr SetupField SetupMode = S(439, 0);
inline constexpr SetupField TuningMode = S(440, 1);
inline constexpr SetupField PageAnimation = S(441, 0);  // 0 lets pages slide in
}  // namespace setup

// Settings outside "Setup".
inline constexpr SetupField kQuietBoot = {kEngineVariableIndex, 80, 1, 1, 1};
inline constexpr SetupField kTimeout = {kTimeoutIndex, 0, 2, 5, 5};
// Never one of the item ids, so no exit item is hidden by it.
inline constexpr SetupField kExitItemList = {kExitItemListIndex, 0, 2, 0, 0};
inline constexpr UINT16 kAssetTagChars = 16;

// "TavoFan": five 18-byte blocks, one per fan (CPU, chassis 1-3, pump). Per block: control
// type (1 = the type the monitor reports), profile (0 Standard), byte 4 the low-speed limit
// ((byte + 1) * 100 RPM, 0 no warning), the three manual curve points (temperature, duty;
// DC and PWM) and the fan-stop switch.
inline constexpr UINT16 kFanBlockBytes = 18;
inline constexpr UINT16 kFanBlocks = 5;
inline constexpr UINT16 kFanLimitByte = 4;
// Bytes of a block; a DC/PWM pair keeps the PWM value in the byte after the DC one.
enum FanBlockByte : UINT8 {
  kFanControlByte = 0,  // 0 full speed, 1 the monitor's type, 2 PWM, 3 DC
  kFanProfileByte = 1,  // 0 Standard, 1 Silent, 2 Turbo, 3 Manual
  kFanPoint3TempByte = 5,
  kFanPoint3DutyByte = 6,
  kFanPoint2TempByte = 7,
  kFanPoint2DutyByte = 9,
  kFanPoint1TempByte = 11,
  kFanPoint1DutyByte = 13,
  kFanStopByte = 15,
};
inline constexpr UINT8 kFanPointTempMax = 75;  // the top of every manual curve
struct FanDefaults {
  UINT8 limit;
};
inline constexpr std::array<FanDefaults, kFanBlocks> kFanDefaults = {{{2}, {1}, {1}, {0}, {0}}};
// Block bytes with a default, and the value (the limit byte comes from kFanDefaults).
inline constexpr std::array<std::pair<UINT8, UINT8>, 12> kFanBlockDefaults = {{
    {0, 1}, {1, 0}, {5, 75}, {6, 100}, {7, 60}, {8, 60}, {9, 70}, {10, 70}, {11, 45}, {12, 45}, {13, 40}, {14, 40},
}};
constexpr UINT8 FanBlockDefault(UINT16 fan, UINT8 byte) {
  if (byte == kFanLimitByte) return kFanDefaults[fan].limit;
  for (auto [offset, value] : kFanBlockDefaults) {
    if (offset == byte) return value;
  }
  return 0;
}
// Byte `byte` of the block of fan `fan`, as a setting with its default.
constexpr SetupField FanField(UINT16 fan, UINT8 byte) {
  const UINT8 value = FanBlockDefault(fan, byte);
  return {kTavoFanIndex, (UINT16)(fan * kFanBlockBytes + byte), 1, value, value};
}
// "SetupHWMFeatures", a byte per header: 1 drives the fan as PWM while its block's control type
// is 0 or 1. The chassis headers are 4-pin; the CPU header and the pump run as DC.
inline constexpr std::array<UINT8, 7> kHwmFeatures = {0, 0, 1, 1, 1, 0, 0};
// The "SetupHWMFeatures" byte of each block.
inline constexpr std::array<UINT8, kFanBlocks> kFanFeatureByte = {0, 2, 3, 4, 6};
constexpr bool FanHeaderIsPwm(UINT16 fan) { return kHwmFeatures[kFanFeatureByte[fan]] == 1; }
// "TavoFanConfig": the board's preset curves, a DC and a PWM group {t0..t4 C, d0..d3 duty} per
// fan in block order, then the Turbo decrements (DC, PWM) and Silent increments (DC, PWM) of
// each point. DC curves rise through t1 to full at t2; PWM curves from t0 to full at t1.
inline constexpr UINT16 kFanConfigBytes = 110;
inline constexpr std::array<std::array<UINT8, 9>, 2 * kFanBlocks> kFanPresetGroups = {{
    {30, 50, 70, 75, 80, 77, 153, 204, 230},    // CPU fan, DC: 30 % at 30 C, 60 % at 50 C, full at 70 C
    {30, 70, 75, 80, 85, 102, 153, 204, 240},   // CPU fan, PWM: 40 % at 30 C, full at 70 C
    {35, 55, 75, 80, 85, 64, 128, 191, 230},    // chassis fan 1, DC
    {35, 75, 80, 85, 90, 89, 153, 204, 240},    // chassis fan 1, PWM
    {35, 55, 75, 80, 85, 64, 128, 191, 230},    // chassis fan 2, DC
    {35, 75, 80, 85, 90, 89, 153, 204, 240},    // chassis fan 2, PWM
    {35, 55, 75, 80, 85, 64, 128, 191, 230},    // chassis fan 3, DC
    {35, 75, 80, 85, 90, 89, 153, 204, 240},    // chassis fan 3, PWM
    {25, 45, 65, 70, 75, 128, 179, 217, 240},   // pump, DC
    {25, 65, 70, 75, 80, 153, 204, 230, 245},   // pump, PWM
}};
inline constexpr std::array<UINT8, 5> kFanTurboDecrements = {5, 5, 5, 5, 5};
inline constexpr std::array<UINT8, 5> kFanSilentIncrements = {5, 8, 8, 5, 5};
static_assert(kFanPresetGroups.size() * 9 + 4 * kFanTurboDecrements.size() == kFanConfigBytes);
inline constexpr UINT16 kPasswordFieldBytes = 40;

// Every field with a default, for building whole default values.
std::vector<const SetupField *> AllSetupFields();

// The whole default value of a board variable (zeros where no field has a default).
std::vector<UINT8> DefaultVariableBytes(UINT16 variable, bool manufacturing);

}  // namespace vexo::board
