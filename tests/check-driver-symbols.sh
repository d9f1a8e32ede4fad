#!/usr/bin/env bash
# The driver is one static library: a routine defined in two of its objects would link silently
# (the linker takes whichever object it pulls first), so two definitions fail here.
set -euo pipefail
lib=${1:?driver library}
# Mangled names: a constructor's or destructor's variants (C1/C2, D0/D1/D2) share one demangled name.
dups=$(nm --defined-only "$lib" | grep -E ' [TDBR] ' | sed -E 's/^[0-9a-f]+ [TDBR] //' | sort | uniq -d | c++filt)
if [ -n "$dups" ]; then
  echo "defined more than once in the driver:"; echo "$dups"; exit 1
fi
echo "driver symbols ok"
