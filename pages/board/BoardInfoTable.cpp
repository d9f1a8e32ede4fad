#include "pages/board/BoardInfoTable.h"

namespace vexo::pages {

// This board: five CPU, three memory and three voltage rows in the hardware panel, four fans,
// four DIMM slots, five dashboard fan rows, seven storage ports.
constexpr BoardInfoTable gBoardInfoTable = {
    5, 3, 3, ReadBoardSensor, 4, 4, GetDimmText, GetBoardItemText, 5, GetTuningMode, SetTuningMode, 7,
    GetStoragePortText, IsBoardQuestionHidden, FormatBoardQuestionValue,
};

}  // namespace vexo::pages
