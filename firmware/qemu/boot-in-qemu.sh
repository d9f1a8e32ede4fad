#!/usr/bin/env bash
# Boots the firmware build of the driver in QEMU on Debian's OVMF.
#   boot-in-qemu.sh FIRMWARE_BUILD_DIR BOARD_GEN OUT_DIR [--test SECONDS] [--gui]
# Makes a FAT image with vexoboot.efi, vexo.fv (the front end's file around vexo.efi, with the
# demo board's SetupData and the logos) and a startup.nsh that starts vexoboot.efi from OVMF's
# shell. Without --test the serial console is this terminal (Ctrl-A X quits) and QEMU opens a
# window when there is a display (--gui forces one). With --test, startup.nsh first sets BootNext
# to OVMF's internal shell (Boot0003), the serial console goes to OUT_DIR/serial.log, and QEMU
# stops once the log shows the driver's start-up line, the merged page count and the boot through
# BootNext, or after SECONDS; the exit status says whether all three came.
# Exit 77: QEMU, OVMF or mtools are missing (the test skips).
set -uo pipefail
fw=${1:?firmware build dir}; gen=${2:?vexo-board-gen}; out=${3:?output dir}; shift 3
limit=0; gui=0
while [ $# -gt 0 ]; do
  case $1 in
    --test) limit=${2:?seconds}; shift 2 ;;
    --gui) gui=1; shift ;;
    *) echo "boot-in-qemu: unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

ovmf_code=/usr/share/OVMF/OVMF_CODE_4M.fd
ovmf_vars=/usr/share/OVMF/OVMF_VARS_4M.fd
for need in qemu-system-x86_64 mcopy mkfs.vfat; do
  command -v "$need" >/dev/null || { echo "boot-in-qemu: $need is not installed (packages qemu-system-x86, mtools, dosfstools)"; exit 77; }
done
[ -r "$ovmf_code" ] && [ -r "$ovmf_vars" ] || { echo "boot-in-qemu: OVMF is not installed (package ovmf)"; exit 77; }
[ -r "$fw/vexo.efi" ] && [ -r "$fw/vexoboot.efi" ] || { echo "boot-in-qemu: no firmware build in $fw"; exit 1; }

mkdir -p "$out"
"$gen" --front-end-volume "$out/vexo.fv" "$fw/vexo.efi" "$root/board/strings/driver_strings.tsv" || exit 1
{
  printf 'fs0:\r\n'
  # Boot0003 is OVMF's internal shell; BootNext sends the first boot there, once.
  [ "$limit" -gt 0 ] && printf 'setvar BootNext -guid 8BE4DF61-93CA-11D2-AA0D-00E098032B8C -bs -rt -nv =0300\r\n'
  printf 'vexoboot.efi\r\n'
} > "$out/startup.nsh"
rm -f "$out/esp.img" "$out/serial.log"
mkfs.vfat -C "$out/esp.img" 16384 >/dev/null || exit 1
mcopy -i "$out/esp.img" "$fw/vexoboot.efi" "$out/vexo.fv" "$out/startup.nsh" ::/ || exit 1
cp "$ovmf_vars" "$out/vars.fd"

# Software emulation unless asked otherwise: KVM inside a virtual machine often cannot run OVMF.
accel=(-accel tcg)
[ "${VEXO_QEMU_KVM:-0}" = 1 ] && accel=(-enable-kvm)
display=(-display none)
{ [ $gui -eq 1 ] || { [ $limit -eq 0 ] && [ -n "${DISPLAY:-}" ]; }; } && display=()
args=(-machine q35 -m 256 "${accel[@]}" "${display[@]}" -no-reboot -net none
      -drive if=pflash,format=raw,readonly=on,file="$ovmf_code"
      -drive if=pflash,format=raw,file="$out/vars.fd"
      -drive format=raw,file="$out/esp.img")

if [ "$limit" -eq 0 ]; then
  exec qemu-system-x86_64 "${args[@]}" -serial mon:stdio
fi

qemu-system-x86_64 "${args[@]}" -serial file:"$out/serial.log" -monitor none &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
expected=('vexo: Front end started' 'vexo: Setup forms merged: [0-9]+ pages' 'vexo: Booting Boot0003')
deadline=$((SECONDS + limit))
while [ $SECONDS -lt $deadline ] && kill -0 $pid 2>/dev/null; do
  all=1
  for e in "${expected[@]}"; do grep -aqE "$e" "$out/serial.log" 2>/dev/null || all=0; done
  [ $all -eq 1 ] && break
  sleep 1
done
status=0
for e in "${expected[@]}"; do
  if line=$(grep -aoE "$e[^\r]*" "$out/serial.log" 2>/dev/null | head -n 1); then
    echo "found: $line"
  else
    echo "missing: $e"; status=1
  fi
done
[ $status -eq 0 ] || { echo "--- serial log (last lines) ---"; tail -n 40 "$out/serial.log" | tr -d '\033'; }
exit $status
