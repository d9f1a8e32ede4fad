#!/usr/bin/env bash
# Fails when a driver source includes a host-platform header.
set -euo pipefail
root=${1:?root}
cd "$root"
hits=$(grep -rnE '#include\s*[<"][^>"]*(platform/host|host/)[^>"]*[>"]' \
  engine boot toolkit widgets pages update 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "driver code includes host headers:"; echo "$hits"; exit 1
fi
echo "driver isolation ok"
