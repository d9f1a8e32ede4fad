// Form ids of the board's main form set. The top-level forms and several sub-forms are named
// by the front end's pages, favourites and search; the rest are the board's own.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::board {

inline constexpr UINT16 kFormRoot = 10001;        // parent of the top-level forms
inline constexpr UINT16 kFormMyFavorite = 10003;
inline constexpr UINT16 kFormMain = 10004;        // the first tab
inline constexpr UINT16 kFormTweaker = 10009;     // live readouts beside its questions
inline constexpr UINT16 kFormAdvanced = 10010;
inline constexpr UINT16 kFormMonitor = 10013;
// Label numbers of the Monitor form: its readouts sit between the two.
inline constexpr UINT16 kMonitorReadoutsLabel = 0x1000;
inline constexpr UINT16 kMonitorReadoutsEndLabel = 0x1001;
// Question ids of the Monitor tab's fan settings: one per byte of each fan's "TavoFan" block
// (the blocks share their prompts, so the ids are numbered apart from the prompt ids).
inline constexpr UINT16 kFanQuestionBase = 0x3800;
inline constexpr UINT16 kFanQuestionStride = 0x20;
inline constexpr UINT16 kFanQuestionBlocks = 4;  // the headers' blocks the tab lists
constexpr UINT16 FanQuestionId(UINT16 fan, UINT8 byte) {
  return (UINT16)(kFanQuestionBase + fan * kFanQuestionStride + byte);
}
// The block of a fan question, or kFanQuestionBlocks for any other question.
constexpr UINT16 FanOfQuestion(UINT16 questionId) {
  if (questionId < kFanQuestionBase) return kFanQuestionBlocks;
  const UINT16 fan = (UINT16)((questionId - kFanQuestionBase) / kFanQuestionStride);
  return fan < kFanQuestionBlocks ? fan : kFanQuestionBlocks;
}
inline constexpr UINT16 kFormBoot = 10015;
inline constexpr UINT16 kFormSecurity = 10017;
inline constexpr UINT16 kFormExit = 10018;

inline constexpr UINT16 kFormCpu = 10020;
inline constexpr UINT16 kFormChipset = 10021;
inline constexpr UINT16 kFormSata = 10026;
inline constexpr UINT16 kFormUsb = 10029;
inline constexpr UINT16 kFormCsm = 10031;
inline constexpr UINT16 kFormOnboardDevices = 10038;
inline constexpr UINT16 kFormApm = 10082;
inline constexpr UINT16 kFormDramTiming = 10396;  // live readouts beside its questions

}  // namespace vexo::board
