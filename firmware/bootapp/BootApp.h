// What the parts of vexoboot.efi share: the system table, the console and debug line, a
// protocol lookup, the command line's words and the commands that act on variables.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::bootapp {

extern EFI_SYSTEM_TABLE *gSt;

// One line on the console and the debug port, prefixed "vexoboot: ".
void Say(const char *line);

template <class T>
T *Protocol(EFI_HANDLE handle, const EFI_GUID &guid) {
  VOID *iface = nullptr;
  if (EFI_ERROR(gSt->BootServices->HandleProtocol(handle, const_cast<EFI_GUID *>(&guid), &iface))) return nullptr;
  return static_cast<T *>(iface);
}

// The command line's words after the program's name, each cut to 15 characters.
struct Arguments {
  static constexpr UINTN kMax = 4, kChars = 16;
  char16_t Words[kMax][kChars] = {};
  UINTN Count = 0;
  bool Is(UINTN index, const char16_t *word) const {
    if (index >= Count) return false;
    UINTN i = 0;
    while (Words[index][i] != 0 && Words[index][i] == word[i]) ++i;
    return Words[index][i] == word[i];
  }
};

Arguments ReadArguments(EFI_HANDLE image);

// "hotkey NNNN SCAN": Key0000 binds the key with scan code SCAN (hexadecimal, no modifier) to
// Boot####, with the option's CRC-32 as the key-option record carries it.
EFI_STATUS WriteHotKey(const Arguments &args);
// "setbyte NAME OFFSET VALUE" (hexadecimal): changes one byte of a setup variable through the
// front end, which reads and writes it as its cache does (its setup-variable access protocol,
// there once setup ran in this boot), as board code changes a setup value.
EFI_STATUS SetSetupByte(const Arguments &args);
// "showbyte NAME OFFSET": says the stored byte of the variable (any vendor GUID).
EFI_STATUS ShowVariableByte(const Arguments &args);

}  // namespace vexo::bootapp
