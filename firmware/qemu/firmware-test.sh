#!/usr/bin/env bash
# The firmware test: builds the driver freestanding (its own CMake project, no sanitizers) into
# FIRMWARE_BUILD_DIR, then boots it in QEMU on OVMF for at most 120 s and checks the serial log
# (that boot also binds F5 to Boot0002 and turns quiet boot off through the front end), then
# reboots the same machine (its vars file) for at most 60 s: the changed setup value is still
# stored, and F5 boots Boot0002.
#   firmware-test.sh FIRMWARE_BUILD_DIR BOARD_GEN OUT_DIR
# Exit 77 (skipped) when gnu-efi, QEMU or OVMF is missing.
set -uo pipefail
fw=${1:?firmware build dir}; gen=${2:?vexo-board-gen}; out=${3:?output dir}
here=$(cd "$(dirname "$0")" && pwd)
[ -r /usr/lib/crt0-efi-x86_64.o ] || { echo "firmware test skipped: gnu-efi is not installed (package gnu-efi)"; exit 77; }
# The compilers of the host build, without its sanitizer and coverage flags.
cmake -S "$here/.." -B "$fw" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$fw" || exit 1
"$here/boot-in-qemu.sh" "$fw" "$gen" "$out" --test 120 || exit $?
exec "$here/boot-in-qemu.sh" "$fw" "$gen" "$out" --test 60 --key-boot
