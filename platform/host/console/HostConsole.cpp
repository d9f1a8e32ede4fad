/*
 * Builds a board's console devices and publishes them through the boot services of the system
 * table. The parts are wired together at construction: the text console works on the display, and
 * console control steers the text console and the keyboard. The two text steps share
 * consoleHandle_ and also fill in system table fields, which is why they finish by recomputing the
 * table's checksum.
 */
#include "console/HostConsole.h"

namespace vexo::host {

// Members are initialised in declaration order, so display_ must stay declared before text_ and
// pointer_, and text_ and keyboard_ before control_, which uses both.
HostConsole::HostConsole(const ConsoleOptions &options)
    : display_(options.display),
      text_(std::make_unique<TextConsole>(display_, options.glyphs)),
      pointer_(static_cast<INT32>(display_.Width()), static_cast<INT32>(display_.Height())),
      control_(std::make_unique<ConsoleControl>(*text_, keyboard_)) {
  text_->SetMirror(options.serialMirror);
}

EFI_STATUS HostConsole::UpdateSystemTableCrc(EFI_SYSTEM_TABLE *st) {
  // The checksum field lies inside the bytes being summed, so it has to be zero during the
  // calculation. If that fails, it stays zero.
  st->Hdr.CRC32 = 0;
  UINT32 crc = 0;
  EFI_STATUS status = st->BootServices->CalculateCrc32(st, st->Hdr.HeaderSize, &crc);
  if (!EFI_ERROR(status)) st->Hdr.CRC32 = crc;
  return status;
}

EFI_STATUS HostConsole::InstallGraphics(EFI_SYSTEM_TABLE *st) { return display_.Install(st->BootServices); }

EFI_STATUS HostConsole::InstallConsoleControl(EFI_SYSTEM_TABLE *st) {
  EFI_GUID guid = EFI_CONSOLE_CONTROL_PROTOCOL_GUID;
  return st->BootServices->InstallMultipleProtocolInterfaces(&controlHandle_, &guid, control_->Protocol(), nullptr);
}

EFI_STATUS HostConsole::InstallTextOutput(EFI_SYSTEM_TABLE *st) {
  EFI_GUID guid = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID;
  // The table names the console before the install, so the drivers the install notifies find it.
  st->ConOut = text_->Protocol();
  st->StdErr = text_->Protocol();
  EFI_STATUS status =
      st->BootServices->InstallMultipleProtocolInterfaces(&consoleHandle_, &guid, text_->Protocol(), nullptr);
  if (EFI_ERROR(status)) {
    // Takes back the early entries so that the table does not name a console whose install failed.
    st->ConOut = nullptr;
    st->StdErr = nullptr;
    return status;
  }
  // The handle is known only now, because consoleHandle_ starts out null and the install fills it
  // in.
  st->ConsoleOutHandle = consoleHandle_;
  st->StandardErrorHandle = consoleHandle_;
  return UpdateSystemTableCrc(st);
}

EFI_STATUS HostConsole::InstallTextInput(EFI_SYSTEM_TABLE *st) {
  // Start puts the wait event into the three keyboard protocols, so it must come before they are
  // published.
  EFI_STATUS status = keyboard_.Start(st->BootServices);
  if (EFI_ERROR(status)) return status;
  EFI_GUID in = EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, inEx = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID;
  EFI_GUID code = KEY_CODE_PROTOCOL_GUID;
  // After InstallTextOutput this adds to the existing console handle; with consoleHandle_ still
  // null it would create a new one.
  status = st->BootServices->InstallMultipleProtocolInterfaces(&consoleHandle_, &in, keyboard_.TextIn(), &inEx,
                                                               keyboard_.TextInEx(), &code, keyboard_.KeyCode(),
                                                               nullptr);
  if (EFI_ERROR(status)) return status;
  st->ConsoleInHandle = consoleHandle_;
  st->ConIn = keyboard_.TextIn();
  return UpdateSystemTableCrc(st);
}

EFI_STATUS HostConsole::InstallPointer(EFI_SYSTEM_TABLE *st) {
  EFI_STATUS status = pointer_.Start(st->BootServices);
  if (EFI_ERROR(status)) return status;
  EFI_GUID simple = EFI_SIMPLE_POINTER_PROTOCOL_GUID, board = BOARD_POINTER_PROTOCOL_GUID;
  return st->BootServices->InstallMultipleProtocolInterfaces(&pointerHandle_, &simple, pointer_.SimplePointer(),
                                                             &board, pointer_.BoardPointer(), nullptr);
}

EFI_STATUS HostConsole::InstallOnScreenKeyboard(EFI_SYSTEM_TABLE *st) {
  EFI_GUID guid = ON_SCREEN_KEYBOARD_PROTOCOL_GUID;
  return st->BootServices->InstallProtocolInterface(&onScreenKeysHandle_, &guid, EFI_NATIVE_INTERFACE,
                                                    onScreenKeys_.Protocol());
}

EFI_STATUS HostConsole::InstallAll(EFI_SYSTEM_TABLE *st) {
  for (auto step : {&HostConsole::InstallGraphics, &HostConsole::InstallConsoleControl,
                    &HostConsole::InstallTextOutput, &HostConsole::InstallTextInput, &HostConsole::InstallPointer}) {
    EFI_STATUS status = (this->*step)(st);
    // Stops at the first failure and leaves the earlier steps installed.
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::host
