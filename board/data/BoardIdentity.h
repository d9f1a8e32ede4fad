// The demo board's firmware identity: what its build settings carry for the front end and
// what its flash driver reports for the running firmware until an image is written.
#pragma once

namespace vexo::board {

inline constexpr const char *kBoardModelId = "KYX-Q770-NOVA-MARINE";
inline constexpr const char *kBoardModelName = "KYX Q770-NOVA MARINE";
inline constexpr const char *kBoardVersionPart1 = "04";
inline constexpr const char *kBoardVersionPart2 = "09";
inline constexpr const char *kBoardBuildDate = "08/24/2018";

}  // namespace vexo::board
