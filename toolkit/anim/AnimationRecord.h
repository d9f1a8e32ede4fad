// An animation: times and flags that the registry ticks, and the listener it tells. Progress
// comes from the clock, not from counting ticks, so an animation keeps its speed however long
// a pass takes.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct AnimationRecord;

// What an animation tells as it runs.
class CAnimationListener {
 public:
  virtual ~CAnimationListener() = default;
  virtual void OnStarted(AnimationRecord *record) {}
  virtual void OnStopped(AnimationRecord *record) {}
  virtual void OnFinished(AnimationRecord *record) {}
  virtual void OnRestarted(AnimationRecord *record) {}
  virtual void OnProgress(AnimationRecord *record, double progress) {}
  virtual void OnCue(AnimationRecord *record, UINTN index) {}
};

inline constexpr UINTN kAnimationCueCount = 5;
inline constexpr UINT32 kNoCue = 0xFFFFFFFF;

struct AnimationRecord {
  UINT64 StartMs = 0;
  UINT64 NowMs = 0;      // the time of the last tick
  UINT64 PauseMs = 0;    // when it was found stopped; 0 while not paused
  UINT32 DurationMs = 0;
  BOOLEAN Repeat = FALSE;
  INT32 DelayMs = 0;
  BOOLEAN Reverse = FALSE;  // progress runs from 1 to 0
  BOOLEAN PingPong = FALSE;
  BOOLEAN Running = FALSE;
  double Progress = 0.0;
  CAnimationListener *Listener = nullptr;
  UINT32 Cues[kAnimationCueCount] = {kNoCue, kNoCue, kNoCue, kNoCue, kNoCue};
  INT32 RegistryIndex = -1;  // -1: not registered
};

}  // namespace vexo::toolkit
