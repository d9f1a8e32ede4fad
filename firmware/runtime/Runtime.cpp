// The runtime's state and its two ways out: debug text on COM1, the halt.
#include "firmware/runtime/FirmwareRuntime.h"

namespace vexo::firmware {

EFI_SYSTEM_TABLE *gRuntimeSystemTable = nullptr;

namespace {

constexpr UINT16 kCom1 = 0x3F8;

VOID OutByte(UINT16 Port, UINT8 Value) { __asm__ volatile("outb %0, %1" : : "a"(Value), "Nd"(Port)); }
UINT8 InByte(UINT16 Port) {
  UINT8 value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(Port));
  return value;
}

// Waits for the transmitter-empty bit of the line status register, but for at most 100000 polls,
// then writes anyway, so a port that never gets ready cannot hang the boot.
VOID SerialPut(char c) {
  for (int spin = 0; spin < 100000 && (InByte(kCom1 + 5) & 0x20) == 0; ++spin) {
  }
  OutByte(kCom1, (UINT8)c);
}

VOID SerialText(const char *Text) {
  for (; Text != nullptr && *Text != 0; ++Text) SerialPut(*Text);
}

}  // namespace

VOID WriteDebugLine(const char *Text) {
  SerialText("vexo: ");
  SerialText(Text);
  SerialText("\r\n");
}

[[noreturn]] VOID HaltWithReason(const char *Reason) {
  SerialText("vexo: fatal: ");
  SerialText(Reason);
  SerialText("\r\n");
  // Even with interrupts masked, a non-maskable interrupt can end hlt, so the loop halts again.
  for (;;) __asm__ volatile("cli; hlt");
}

}  // namespace vexo::firmware
