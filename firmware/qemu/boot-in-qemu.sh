#!/usr/bin/env bash
# Boots the firmware build of the driver in QEMU on Debian's OVMF.
#   boot-in-qemu.sh FIRMWARE_BUILD_DIR BOARD_GEN OUT_DIR [--test SECONDS [--key-boot]] [--gui]
#                   [--monitor SOCKET] [--keep-vars]
# Makes a FAT image with vexoboot.efi, vexo.fv (the front end's file around vexo.efi, with the
# demo board's SetupData and the logos) and a startup.nsh that starts vexoboot.efi from OVMF's
# shell. Without --test the serial console is this terminal (Ctrl-A X quits) and QEMU opens a
# window when there is a display (--gui forces one).
# With --test the serial console goes to OUT_DIR/serial.log and the monitor to two pipes there;
# QEMU stops once the log shows every line the boot must show, or after SECONDS; the exit status
# says whether all came. The first test boot (see startup.nsh below) must show the driver's
# start-up line, the boot through BootNext to OVMF's shell, the pages merged in the setup that
# shell asks for (the harness answers its box with Enter) and quiet boot turned off through the
# front end; it also binds F5 to Boot0002 (Key0000).
# --key-boot (with --test, on the vars file of an earlier test boot) is the reboot of that
# machine: the log must show the start-up line, quiet boot still off in the store, a hot-key wait
# of 3 s (in which the harness types F5) and Boot0002 as the first boot: the key chose it.
# --monitor (without --test, which drives the monitor itself) puts QEMU's monitor on a Unix
# socket (sendkey, screendump) and the serial console on this terminal.
# --keep-vars boots on OUT_DIR/vars.fd as the last run left it (the board's defaults are then
# not written again), as a reboot of the same machine would.
# Exit 77: QEMU, OVMF or mtools are missing (the test skips).
set -uo pipefail
fw=${1:?firmware build dir}; gen=${2:?vexo-board-gen}; out=${3:?output dir}; shift 3
limit=0; gui=0; monitor=; keep_vars=0; key_boot=0
while [ $# -gt 0 ]; do
  case $1 in
    --test) limit=${2:?seconds}; shift 2 ;;
    --gui) gui=1; shift ;;
    --monitor) monitor=${2:?socket}; shift 2 ;;
    --keep-vars) keep_vars=1; shift ;;
    --key-boot) key_boot=1; keep_vars=1; shift ;;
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
# The board's variables that its own setup driver would store when missing (OVMF has no such
# driver): the front end's "OzrVynSetup" (quiet boot, so the logo and the hot-key prompt show),
# written on the first boot only, so values saved later survive a reboot. For a person at the
# keyboard also the board's "Timeout", on every boot: OVMF sets its own (0, no time for F8) each
# time it starts.
[ $keep_vars -eq 1 ] && [ -r "$out/vars.fd" ] || keep_vars=0
setvars=$("$gen" --shell-setvar OzrVynSetup) || exit 1
timeout_setvar=$("$gen" --shell-setvar Timeout) || exit 1
# The first test boot binds F5 to Boot0002 (Key0000, kept in the vars file for --key-boot) and
# sets BootNext to OVMF's internal shell (Boot0003), once. That shell runs this script again,
# inside the boot flow: there vexoboot.efi asks the running flow for setup (which merges the
# firmware's forms; the harness answers its box with Enter), then turns quiet boot off through
# the front end's working copy, which the front end writes to OVMF's store.
first_test_boot=('vexoboot.efi hotkey 0002 0F'
                 'setvar BootNext -guid 8BE4DF61-93CA-11D2-AA0D-00E098032B8C -bs -rt -nv =0300')
{
  printf 'fs0:\r\n'
  if [ $keep_vars -eq 0 ]; then
    printf 'if not exist fs0:\\defaults.set then\r\n'
    printf '%s\n' "$setvars" | sed 's/$/\r/'
    [ "$limit" -gt 0 ] && printf '%s\r\n' "${first_test_boot[@]}"
    printf 'echo done > fs0:\\defaults.set\r\n'
    printf 'endif\r\n'
  fi
  [ "$limit" -eq 0 ] && printf '%s\r\n' "$timeout_setvar"
  if [ $key_boot -eq 1 ]; then
    printf 'vexoboot.efi showbyte OzrVynSetup 50\r\n'
    printf 'setvar Timeout -guid 8BE4DF61-93CA-11D2-AA0D-00E098032B8C -bs -rt -nv =0300\r\n'
    printf 'vexoboot.efi\r\n'
  elif [ "$limit" -gt 0 ]; then
    printf 'vexoboot.efi setup\r\n'
    printf 'vexoboot.efi setbyte OzrVynSetup 50 0\r\n'
  else
    printf 'vexoboot.efi\r\n'
  fi
} > "$out/startup.nsh"
rm -f "$out/esp.img" "$out/serial.log"
mkfs.vfat -C "$out/esp.img" 16384 >/dev/null || exit 1
mcopy -i "$out/esp.img" "$fw/vexoboot.efi" "$out/vexo.fv" "$out/startup.nsh" ::/ || exit 1
[ $keep_vars -eq 1 ] || cp "$ovmf_vars" "$out/vars.fd"

# Software emulation unless asked otherwise: KVM inside a virtual machine often cannot run OVMF.
accel=(-accel tcg)
[ "${VEXO_QEMU_KVM:-0}" = 1 ] && accel=(-enable-kvm)
display=(-display none)
{ [ $gui -eq 1 ] || { [ $limit -eq 0 ] && [ -n "${DISPLAY:-}" ]; }; } && display=()
args=(-machine q35 -m 256 "${accel[@]}" "${display[@]}" -no-reboot -net none
      -drive if=pflash,format=raw,readonly=on,file="$ovmf_code"
      -drive if=pflash,format=raw,file="$out/vars.fd"
      -drive format=raw,file="$out/esp.img")

monitor_args=(-monitor none)
[ -n "$monitor" ] && monitor_args=(-monitor unix:"$monitor",server,nowait)
if [ "$limit" -eq 0 ]; then
  [ -n "$monitor" ] && exec qemu-system-x86_64 "${args[@]}" -serial stdio "${monitor_args[@]}"
  exec qemu-system-x86_64 "${args[@]}" -serial mon:stdio
fi

# The monitor on two pipes: the harness types the keys the checks need.
rm -f "$out/monitor.in" "$out/monitor.out"
mkfifo "$out/monitor.in" "$out/monitor.out" || exit 1
qemu-system-x86_64 "${args[@]}" -serial file:"$out/serial.log" -monitor pipe:"$out/monitor" &
pid=$!
# Both ends of the monitor's pipes stay open for as long as QEMU runs.
exec 3<>"$out/monitor.in" 4<>"$out/monitor.out"
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
if [ $key_boot -eq 1 ]; then
  expected=('vexo: Front end started' 'vexoboot: showbyte: the stored byte is 0x00'
            'vexo: Hot-key wait: [1-9][0-9]* tenths' 'vexo: Booting Boot')
  trigger=${expected[2]}; key=f5; again=0
else
  expected=('vexo: Front end started' 'vexo: Booting Boot0003' 'vexo: Setup forms merged: [0-9]+ pages'
            'vexoboot: setbyte: the front end stored 0x00')
  # Enter again every 3 s until the box is answered: a key that comes before the box resets the
  # console input is lost.
  trigger=${expected[2]}; key=ret; again=3
fi
typed=0; typed_at=0
deadline=$((SECONDS + limit))
while [ $SECONDS -lt $deadline ] && kill -0 $pid 2>/dev/null; do
  if { [ $typed -eq 0 ] || { [ $again -gt 0 ] && [ $((SECONDS - typed_at)) -ge $again ]; }; } &&
     grep -aqE "$trigger" "$out/serial.log" 2>/dev/null; then
    echo "sendkey $key" >&3
    typed=1; typed_at=$SECONDS
  fi
  all=1
  for e in "${expected[@]}"; do grep -aqE "$e" "$out/serial.log" 2>/dev/null || all=0; done
  [ $all -eq 1 ] && break
  sleep 0.5
done
status=0
for e in "${expected[@]}"; do
  if line=$(grep -aoE "$e[^"$'\r'"]*" "$out/serial.log" 2>/dev/null | head -n 1); then
    echo "found: $line"
  else
    echo "missing: $e"; status=1
  fi
done
if [ $key_boot -eq 1 ] && [ $status -eq 0 ]; then
  first=$(grep -aoE 'vexo: Booting Boot[0-9A-F]{4}' "$out/serial.log" | head -n 1)
  [ "$first" = "vexo: Booting Boot0002" ] || { echo "the first boot was not Key0000's Boot0002: $first"; status=1; }
fi
[ $status -eq 0 ] || { echo "--- serial log (last lines) ---"; tail -n 40 "$out/serial.log" | tr -d '\033'; }
exit $status
