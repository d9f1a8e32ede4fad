/*
 * Builds the default contents of the board's variables and finds buffer variables by name.
 * Ordinary variables are assembled from the field descriptions, each holding an offset, a width
 * and two default values, while the two fan variables are filled from their own tables afterwards.
 */
#include "board/data/SetupFields.h"

#include <algorithm>
#include <cstring>

namespace vexo::board {

// The pointers refer to the namespace-scope field objects, so they stay valid after the vector is
// gone. A field missing from this list gets no default from DefaultVariableBytes, and its bytes
// stay zero unless the fan code writes them.
std::vector<const SetupField *> AllSetupFields() {
  using namespace setup;
  return {&FastBoot, &NextBootAfterPowerLoss, &TpmFirmwareVersion, &TpmState, &TpmVendor, &TpmAbsent,
          &TpmInterface, &TpmFamily, &TpmActiveBanks, &PcrBankSha1, &PcrBankSha256, &PcrBankSha384,
          &PcrBankSha512, &PcrBankSm3, &HashSha1, &HashSha256, &HashSha384, &HashSha512, &HashSm3,
          &SecurityDeviceSupport, &SvmMode, &CorePerformanceBoost, &GlobalCState, &SmtMode, &CpuCoreRatio,
          &CpuVoltageMode, &CpuCoreVoltage, &SocVoltage, &LoadLineCalibration, &VddpVoltage, &IntegratedGraphics,
          &UmaFrameBuffer, &PcieLinkSpeed, &SataMode, &SataHotPlug, &SataController, &LegacyUsb, &XhciHandOff,
          &UsbMassStorage, &UsbResetTimeout, &HdAudio, &OnboardLan, &ErpReady, &RestoreOnPowerLoss, &WakeOnLan,
          &SerialPort, &MemoryFrequency, &Vttddr, &PllVoltage, &SbVoltage, &CldoVddp, &VddgCcd, &VddgIod,
          &DramVoltage, &CasLatency, &Trcdrd, &Trcdwr, &Trp, &Tras, &Trc, &CpuTempWarning, &FastBootPrompt,
          &FastBootScope, &NumLockState, &BootClassOrder, &AssetTag, &CsmChoice, &CsmState, &BootDeviceControl,
          &NetworkBootPolicy, &StorageBootPolicy, &ExpansionBootPolicy, &VideoBootPolicy, &SetupMode, &TuningMode, &PageAnimation, &kQuietBoot, &kTimeout, &kExitItemList};
}

// An index past the table gives an empty vector. Otherwise the result has exactly the variable's
// declared size, 443 bytes for index 0.
std::vector<UINT8> DefaultVariableBytes(UINT16 variable, bool manufacturing) {
  if (variable >= kBoardVariables.size()) return {};
  std::vector<UINT8> bytes(kBoardVariables[variable].size, 0);
  for (const SetupField *f : AllSetupFields()) {
    // A field that would cross the end is left out whole, not cut: in a 2-byte variable, offset 1
    // with width 2 ends at 3 and is skipped.
    if (f->variable != variable || f->offset + f->width > bytes.size()) continue;
    const UINT64 value = manufacturing ? f->manufacturing : f->standard;
    // Copies the low bytes of the value, so width may be at most 8. The value 0x0102 with width 2
    // is stored as 02 01.
    std::memcpy(bytes.data() + f->offset, &value, f->width);  // little-endian host
  }
  // Runs after the field loop, so block defaults replace field values at the same bytes. The
  // manufacturing flag makes no difference to them.
  if (variable == kTavoFanIndex) {
    for (UINT16 fan = 0; fan < kFanBlocks; ++fan) {
      UINT8 *block = bytes.data() + fan * kFanBlockBytes;
      for (UINT8 byte = 0; byte < kFanBlockBytes; ++byte) block[byte] = FanBlockDefault(fan, byte);
    }
  }
  if (variable == kTavoFanConfigIndex) {
    UINT8 *out = bytes.data();
    // Each copy starts where the previous one ended: the preset groups, the turbo decrements
    // twice, then the silent increments twice. Together they must fit the variable's 110 bytes.
    for (const auto &group : kFanPresetGroups) out = std::copy(group.begin(), group.end(), out);
    for (int pass = 0; pass < 2; ++pass) out = std::copy(kFanTurboDecrements.begin(), kFanTurboDecrements.end(), out);
    for (int pass = 0; pass < 2; ++pass) out = std::copy(kFanSilentIncrements.begin(), kFanSilentIncrements.end(), out);
  }
  return bytes;
}

std::optional<UINTN> FindBufferVariable(std::u16string_view name, const EFI_GUID &guid) {
  for (UINTN i = 0; i < kBoardVariables.size(); ++i) {
    const BoardVariable &v = kBoardVariables[i];
    // Name and GUID alone are not enough: "SetupLedData" shares its GUID with "Setup" but is
    // reached directly, so it is not found, while "Setup" gives 0.
    if (v.access != VarAccess::Buffer || !(v.guid == guid)) continue;
    std::string_view ascii(v.name);
    // Equal lengths keep name[c] below in range and stop a prefix from matching.
    if (ascii.size() != name.size()) continue;
    bool same = true;
    for (UINTN c = 0; c < ascii.size() && same; ++c) same = (CHAR16)(UINT8)ascii[c] == name[c];
    if (same) return i;
  }
  return std::nullopt;
}

}  // namespace vexo::board
