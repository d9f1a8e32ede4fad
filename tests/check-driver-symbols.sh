#!/usr/bin/env bash
# The driver is one static library: a routine defined in two of its objects would link silently
# (the linker takes whichever object it pulls first), so two definitions fail here.
set -euo pipefail
lib=${1:?driver library}
dups=$(nm -C --defined-only "$lib" | grep -E ' [TDBR] ' | sed -E 's/^[0-9a-f]+ [TDBR] //' | sort | uniq -d)
if [ -n "$dups" ]; then
  echo "defined more than once in the driver:"; echo "$dups"; exit 1
fi
echo "driver symbols ok"
