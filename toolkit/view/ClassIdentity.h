// A class's identity: one constexpr object per class, compared by address (IsKindOf).
#pragma once

namespace vexo::toolkit {

struct ClassIdentity {
  const char *name;
};

}  // namespace vexo::toolkit
