// The front end started from nothing, the way a board brings it up: a fresh platform, the
// board's drivers (or a driver publishing generated forms) run first, then the driver entry and
// the setup engine's start (load, merge, callbacks, defaults, cache) are timed. The plain walk
// over the same IFR bytes is the yardstick.
#pragma once

#include <uefi/Uefi.h>

#include <memory>
#include <vector>

#include "Platform.h"
#include "tests/support/hii/FakeHiiDriver.h"

namespace vexo::bench {

// Visits every opcode header of the form packages once (each package's own header skipped);
// the count of opcodes, so the walk cannot be optimised away.
UINTN WalkIfr(const std::vector<std::vector<UINT8>> &FormPackages);

// One start-up: Prepare() makes the world untimed, Start() is the work users wait for, and
// Finish() tears it down (untimed). Start returns the first failing status.
class StartupWorld {
 public:
  virtual ~StartupWorld() = default;
  virtual bool Prepare() = 0;
  virtual EFI_STATUS Start() = 0;
  virtual void Finish();
  // The form packages the engine parses, for the plain walk.
  virtual const std::vector<std::vector<UINT8>> &FormPackages() const = 0;

 protected:
  bool MakePlatform();
  std::unique_ptr<host::Platform> platform_;
};

// The demo board image: its setup driver and flash driver dispatched, the front end loaded;
// Start runs its image entry and the setup engine's start.
std::unique_ptr<StartupWorld> MakeDemoBoardWorld();

// The board's variable form set (so variable positions keep their meanings) and a generated
// form set of that many questions, published by a driver of their own; the setup data is
// built once from both and handed to the driver entry as its volume would.
std::unique_ptr<StartupWorld> MakeGeneratedWorld(UINT32 Questions);

}  // namespace vexo::bench
