// The board information table: the board's counts and the routines that read and format its
// live facts (sensors, DIMMs, items of the information panels, the tuning mode, storage ports
// and the readouts beside the board's own setup questions). The pages call through it and
// never read hardware themselves.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo::pages {

typedef EFI_STATUS(EFIAPI *READ_BOARD_SENSOR)(UINTN Readout, UINT64 *Value);
typedef EFI_STATUS(EFIAPI *GET_DIMM_TEXT)(UINTN Slot, CHAR16 **Text);
typedef EFI_STATUS(EFIAPI *GET_BOARD_ITEM_TEXT)(UINTN Item, CHAR16 **Text, UINT64 *Raw);
typedef EFI_STATUS(EFIAPI *GET_TUNING_MODE)(UINT8 *Mode, UINT8 *ModeCount);
typedef EFI_STATUS(EFIAPI *SET_TUNING_MODE)(UINT8 Mode);
typedef EFI_STATUS(EFIAPI *GET_STORAGE_PORT_TEXT)(UINTN Port, CHAR16 **Text);
typedef BOOLEAN(EFIAPI *IS_BOARD_QUESTION_HIDDEN)(UINT16 QuestionId, UINT8 *Kind);
typedef EFI_STATUS(EFIAPI *FORMAT_BOARD_QUESTION_VALUE)(UINT16 QuestionId, UINT8 Type, CHAR16 **Text);

struct BoardInfoTable {
  UINT64 CpuPanelRows;
  UINT64 MemoryPanelRows;
  UINT64 VoltagePanelRows;
  READ_BOARD_SENSOR ReadBoardSensor;
  UINT64 FanCount;
  UINT64 DimmSlotCount;
  GET_DIMM_TEXT GetDimmText;
  GET_BOARD_ITEM_TEXT GetBoardItemText;
  UINT64 DashboardFanRows;
  GET_TUNING_MODE GetTuningMode;
  SET_TUNING_MODE SetTuningMode;
  UINT64 StoragePortCount;
  GET_STORAGE_PORT_TEXT GetStoragePortText;
  IS_BOARD_QUESTION_HIDDEN IsBoardQuestionHidden;
  FORMAT_BOARD_QUESTION_VALUE FormatBoardQuestionValue;
};
static_assert(sizeof(BoardInfoTable) == 15 * 8);
static_assert(offsetof(BoardInfoTable, FormatBoardQuestionValue) == 14 * 8);

extern const BoardInfoTable gBoardInfoTable;

// The routines behind the table.
EFI_STATUS EFIAPI ReadBoardSensor(UINTN Readout, UINT64 *Value);
EFI_STATUS EFIAPI GetDimmText(UINTN Slot, CHAR16 **Text);
EFI_STATUS EFIAPI GetBoardItemText(UINTN Item, CHAR16 **Text, UINT64 *Raw);
EFI_STATUS EFIAPI GetTuningMode(UINT8 *Mode, UINT8 *ModeCount);
EFI_STATUS EFIAPI SetTuningMode(UINT8 Mode);
EFI_STATUS EFIAPI GetStoragePortText(UINTN Port, CHAR16 **Text);
BOOLEAN EFIAPI IsBoardQuestionHidden(UINT16 QuestionId, UINT8 *Kind);
EFI_STATUS EFIAPI FormatBoardQuestionValue(UINT16 QuestionId, UINT8 Type, CHAR16 **Text);

}  // namespace vexo::pages
