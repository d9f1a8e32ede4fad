#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a short, bounded time.
# Seeds come from tests/fuzz/corpus/<target>/ when that folder exists.
set -euo pipefail
build=${1:?usage: run-all.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
budget=${VEXO_FUZZ_SECONDS:-15}
status=0
found=0
for f in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=$((found + 1))
  name=$(basename "$f")
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  if "$f" -max_total_time="$budget" -rss_limit_mb=2048 -print_final_stats=0 "$work" "${seeds[@]}" >"$work.log" 2>&1; then
    echo "fuzz: $name ok (${budget}s)"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
echo "fuzz: $found targets run"
exit $status
