// The board's voltage regulators: each rail runs at the value stored in the "Setup" variable
// by the Tweaker form (0 is Auto: the rail's nominal value), so the readouts follow what the
// user saved.
#include <array>
#include <cstring>
#include <tuple>
#include <utility>

#include "Platform.h"
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

constexpr EFI_GUID kSetupGuid = {0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};

struct Rail {
  EFI_GUID guid;
  UINT16 setupOffset;  // u16 mV in "Setup"
  UINT16 nominal;      // mV when Auto or not stored
};

constexpr std::array<Rail, 9> kRails = {{
    {CPU_CORE_VOLTAGE_PROTOCOL_GUID, 56, 1100},
    {VDDP_VOLTAGE_PROTOCOL_GUID, 62, 900},
    {DRAM_VOLTAGE_PROTOCOL_GUID, 114, 1200},
    {VTTDDR_VOLTAGE_PROTOCOL_GUID, 102, 600},
    {PLL_VOLTAGE_PROTOCOL_GUID, 104, 1800},
    {SB_VOLTAGE_PROTOCOL_GUID, 106, 1050},
    {CLDO_VDDP_VOLTAGE_PROTOCOL_GUID, 108, 950},
    {VDDG_CCD_VOLTAGE_PROTOCOL_GUID, 110, 950},
    {VDDG_IOD_VOLTAGE_PROTOCOL_GUID, 112, 950},
}};

UINT16 StoredMillivolts(BoardHardware &board, const Rail &rail) {
  std::array<UINT8, 512> setup{};
  UINTN size = setup.size();
  EFI_GUID guid = kSetupGuid;
  const EFI_STATUS status =
      board.platform.RuntimeServices()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, nullptr, &size, setup.data());
  UINT16 value = 0;
  if (!EFI_ERROR(status) && size >= (UINTN)rail.setupOffset + sizeof(value)) {
    std::memcpy(&value, setup.data() + rail.setupOffset, sizeof(value));
  }
  return value != 0 ? value : rail.nominal;
}

template <size_t I>
EFI_STATUS EFIAPI GetRailVoltage(UINT64 *Millivolts) {
  if (Millivolts == nullptr) return EFI_INVALID_PARAMETER;
  BoardHardware *board = BoardHardware::Current();
  if (board == nullptr) return EFI_NOT_READY;
  *Millivolts = StoredMillivolts(*board, kRails[I]);
  return EFI_SUCCESS;
}

template <size_t... I>
constexpr std::array<BOARD_VOLTAGE_GET, sizeof...(I)> Routines(std::index_sequence<I...>) {
  return {GetRailVoltage<I>...};
}

}  // namespace

EFI_STATUS InstallVoltageRegulators(BoardHardware &board) {
  constexpr auto routines = Routines(std::make_index_sequence<kRails.size()>());
  static_assert(routines.size() == std::tuple_size_v<decltype(board.voltages)>);
  for (size_t i = 0; i < kRails.size(); ++i) {
    board.voltages[i].GetVoltage = routines[i];
    EFI_STATUS status = InstallOnNewHandle(board.platform, kRails[i].guid, &board.voltages[i]);
    if (EFI_ERROR(status)) return status;
  }
  // The core rail's monitor reading follows the regulator.
  board.sensors.SetCoreVoltage(StoredMillivolts(board, kRails[0]));
  return EFI_SUCCESS;
}

}  // namespace vexo::host
