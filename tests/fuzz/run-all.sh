#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a short, bounded time, a few at once.
# Seeds come from tests/fuzz/corpus/<target>/ when that folder exists.
set -uo pipefail
build=${1:?usage: run-all.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
budget=${VEXO_FUZZ_SECONDS:-15}
parallel=${VEXO_FUZZ_JOBS:-$(( ($(nproc 2>/dev/null || echo 2) + 1) / 2 ))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() { # target -> writes $logs/<name>.status
  local f=$1 name work seeds=()
  name=$(basename "$f")
  work=$(mktemp -d)
  [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  if "$f" -max_total_time="$budget" -rss_limit_mb=2048 -print_final_stats=0 "$work" "${seeds[@]}" \
      >"$logs/$name.log" 2>&1; then
    echo ok >"$logs/$name.status"
  else
    echo failed >"$logs/$name.status"
  fi
  rm -rf "$work"
}

targets=()
for f in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] && targets+=("$f")
done
for f in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_one "$f" &
done
wait

status=0
for f in "${targets[@]}"; do
  name=$(basename "$f")
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" = ok ]; then
    echo "fuzz: $name ok (${budget}s)"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$logs/$name.log"; status=1
  fi
done
echo "fuzz: ${#targets[@]} targets run"
exit $status
