// The one Platform a fuzz target's process keeps for all its inputs, with the driver's table
// pointers set to it. SetUp, when given, runs once after the platform is made.
#pragma once

#include <memory>

#include "Platform.h"
#include "engine/core/EngineGlobals.h"

namespace vexo::fuzz {

inline host::Platform &FuzzPlatform(void (*SetUp)(host::Platform &) = nullptr) {
  static std::unique_ptr<host::Platform> platform = [SetUp] {
    auto p = std::make_unique<host::Platform>();
    if (SetUp != nullptr) SetUp(*p);
    gST = p->SystemTable();
    gBS = p->BootServices();
    gRT = p->RuntimeServices();
    return p;
  }();
  return *platform;
}

}  // namespace vexo::fuzz
