// The commands of vexoboot.efi that act on variables: a Key#### option, a setup value changed
// through the front end, a stored byte shown.
#include <uefi/GlobalVariable.h>
#include <uefi/LoadedImage.h>

#include <cstring>

#include "boot/events/SetupVariableAccess.h"
#include "engine/forms/SetupDataFormat.h"
#include "firmware/bootapp/BootApp.h"

namespace vexo::bootapp {
namespace {

// A hexadecimal word as a number; false when it holds anything else or is empty.
bool ParseHex(const char16_t *text, UINT16 *value) {
  UINT32 result = 0;
  UINTN digits = 0;
  for (; *text != 0; ++text, ++digits) {
    const char16_t c = *text;
    const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
    // Checking the count here stops a fifth digit before it is added, so the result fits 16 bits.
    // "1F" gives 1 * 16 + 15 = 31, while "00001" is refused although its value is small.
    if (digit < 0 || digits >= 4) return false;
    result = result * 16 + (UINT32)digit;
  }
  *value = (UINT16)result;
  // An empty word also stores 0 in value, so callers must go by the return value alone.
  return digits > 0;
}

// Bounds the stack buffer that showbyte reads into. A larger variable makes GetVariable fail
// instead of returning a part of it.
constexpr UINTN kMaxVariableBytes = 4096;


bool SameName(const CHAR16 *a, const char16_t *b) {
  // The loop runs until both strings end. When one is a prefix of the other, its terminator is
  // compared with a real character and the answer is false, so neither pointer passes its end.
  for (; *a != 0 || *b != 0; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

// The vendor GUID of the first variable called Name, walking the store's names.
bool FindVariableGuid(const char16_t *name, EFI_GUID *guid) {
  // An empty name asks GetNextVariableName for the first variable. After that, the name and vendor
  // left by one call are where the next one continues, so neither may be changed inside the loop.
  CHAR16 walked[512] = {};
  EFI_GUID vendor{};
  for (;;) {
    // The call overwrites size with the length of the name it found, so the full capacity has to
    // be given again on each pass.
    UINTN size = sizeof(walked);
    // The end of the store is reported as an error too, and that is how the walk stops when no
    // name matches.
    if (EFI_ERROR(gSt->RuntimeServices->GetNextVariableName(&size, walked, &vendor))) return false;
    if (SameName(walked, name)) {
      *guid = vendor;
      return true;
    }
  }
}

// "TEXT 0x12" style lines: Text followed by a byte in hexadecimal.
void SayWithByte(const char *text, UINT8 value) {
  char line[120];
  UINTN n = 0;
  // Text stops at 114 characters, which leaves room in the 120 for "0x", two digits and the
  // terminator. Longer text is cut, but the byte is still shown.
  for (; *text != 0 && n < sizeof(line) - 6; ++text) line[n++] = *text;
  constexpr char kHex[] = "0123456789ABCDEF";
  line[n++] = '0';
  line[n++] = 'x';
  line[n++] = kHex[value >> 4];
  line[n++] = kHex[value & 0xF];
  line[n] = 0;
  Say(line);
}

}  // namespace

// Splits the image's load options at spaces. For "vexoboot.efi showbyte Setup 1F" the first word
// is only counted, then Words[0] is "showbyte", Words[1] "Setup", Words[2] "1F" and Count is 3.
// Without load options the result has Count 0, which the commands answer with their usage line.
Arguments ReadArguments(EFI_HANDLE image) {
  Arguments args;
  auto *loaded = Protocol<EFI_LOADED_IMAGE_PROTOCOL>(image, EFI_LOADED_IMAGE_PROTOCOL_GUID);
  if (loaded == nullptr || loaded->LoadOptions == nullptr) return args;
  const auto *text = static_cast<const CHAR16 *>(loaded->LoadOptions);
  // LoadOptionsSize is in bytes. The loop stops at this bound or at a zero character, so the text
  // needs no terminator.
  const UINTN chars = loaded->LoadOptionsSize / sizeof(CHAR16);
  UINTN word = 0;  // word 0 is the program's name
  bool inWord = false;
  UINTN length = 0;
  for (UINTN i = 0; i < chars && text[i] != 0; ++i) {
    if (text[i] == u' ') {
      inWord = false;
      continue;
    }
    if (!inWord) {
      inWord = true;
      length = 0;
      // The increment happens for each word, but Count skips the program's name and stops at kMax.
      if (word++ > 0 && args.Count < Arguments::kMax) ++args.Count;
    }
    // Since word is already one ahead, the first argument has word == 2 and goes to index 0. Words
    // past the fourth are dropped, and the last of the 16 characters stays zero as the terminator.
    if (word > 1 && word - 2 < Arguments::kMax && length + 1 < Arguments::kChars) {
      args.Words[word - 2][length++] = text[i];
    }
  }
  return args;
}


EFI_STATUS WriteHotKey(const Arguments &args) {
  UINT16 option = 0, scan = 0;
  // Words[0] is the command itself, so two operands need a Count of 3.
  if (args.Count < 3 || !ParseHex(args.Words[1], &option) || !ParseHex(args.Words[2], &scan)) {
    Say("usage: vexoboot.efi hotkey BOOT-OPTION-HEX SCAN-CODE-HEX");
    return EFI_INVALID_PARAMETER;
  }
  CHAR16 bootName[9] = u"Boot0000";
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  // Takes the digits from the highest down, with shifts 12, 8, 4 and 0. Option 0x001A becomes
  // "Boot001A"; the ninth element keeps the terminator.
  for (UINTN i = 0; i < 4; ++i) bootName[4 + i] = kHex[(option >> (12 - 4 * i)) & 0xF];
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  UINT8 boot[4096];
  UINTN size = sizeof(boot);
  // On success size shrinks to the stored length, so the CRC below covers the option's own bytes
  // and not the rest of the buffer. If the option is edited later, the CRC in the key record no
  // longer matches and the command has to be run again.
  EFI_STATUS status = gSt->RuntimeServices->GetVariable(bootName, &global, nullptr, &size, boot);
  if (EFI_ERROR(status)) {
    Say("hotkey: no such boot option");
    return status;
  }
  UINT32 crc = 0;
  status = gSt->BootServices->CalculateCrc32(boot, size, &crc);
  if (EFI_ERROR(status)) return status;
  // KeyData (one key, no modifier), the option's CRC, the option number, then the key.
  UINT8 record[14] = {};
  const UINT32 keyData = 1u << 30;
  // The fields are packed without padding and stored low byte first: key data at 0, CRC at 4,
  // option at 8, scan code at 10 and a zero character at 12. Here 1 << 30 becomes 00 00 00 40.
  for (UINTN i = 0; i < 4; ++i) record[i] = (UINT8)(keyData >> (8 * i));
  for (UINTN i = 0; i < 4; ++i) record[4 + i] = (UINT8)(crc >> (8 * i));
  record[8] = (UINT8)option;
  record[9] = (UINT8)(option >> 8);
  record[10] = (UINT8)scan;
  record[11] = (UINT8)(scan >> 8);
  status = gSt->RuntimeServices->SetVariable(
      const_cast<CHAR16 *>(u"Key0000"), &global,
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(record),
      record);
  Say(EFI_ERROR(status) ? "hotkey: Key0000 not stored" : "hotkey: Key0000 stored");
  return status;
}


EFI_STATUS SetSetupByte(const Arguments &args) {
  UINT16 offset = 0, value = 0;
  // ParseHex accepts up to FFFF, so the value needs its own limit of one byte.
  if (args.Count < 4 || !ParseHex(args.Words[2], &offset) || !ParseHex(args.Words[3], &value) || value > 0xFF) {
    Say("usage: vexoboot.efi setbyte NAME OFFSET-HEX VALUE-HEX");
    return EFI_INVALID_PARAMETER;
  }
  VOID *iface = nullptr;
  EFI_GUID protocol = SETUP_VARIABLE_ACCESS_PROTOCOL_GUID;
  if (EFI_ERROR(gSt->BootServices->LocateProtocol(&protocol, nullptr, &iface)) || iface == nullptr) {
    Say("setbyte: setup has not run in this boot");
    return EFI_NOT_READY;
  }
  auto *access = static_cast<SetupVariableAccessProtocol *>(iface);
  EFI_GUID guid{};
  VariableCacheTables tables{};
  if (!FindVariableGuid(args.Words[1], &guid) || EFI_ERROR(access->GetVariableCacheTables(&tables)) ||
      tables.Variables == nullptr) {
    Say("setbyte: no such variable in the store");
    return EFI_NOT_FOUND;
  }
  // The variable's position in the front end's list: u32 count, then u32 offsets of its records.
  UINT32 count = 0;
  std::memcpy(&count, tables.Variables, sizeof(count));
  UINT32 index = 0;
  for (; index < count; ++index) {
    UINT32 at = 0;
    // Offsets count from the start of the list, and the + 1 steps over the count: index 0 is read
    // at byte 4, index 2 at byte 12. Copying with memcpy avoids relying on the records being
    // aligned.
    std::memcpy(&at, tables.Variables + sizeof(UINT32) * (index + 1), sizeof(at));
    SetupVariable record{};
    std::memcpy(&record, tables.Variables + at, sizeof(record));
    // Name and GUID must both match. The loop's index is kept, because the front end's read and
    // write calls take it in place of a name.
    if (record.VariableGuid == guid && SameName(record.Name, args.Words[1])) break;
  }
  if (index == count) {
    Say("setbyte: the front end does not keep that variable");
    return EFI_NOT_FOUND;
  }
  UINT64 size = 0;
  // The returned buffer belongs to this function, so each path below that has one must free it.
  auto *bytes = static_cast<UINT8 *>(access->ReadVariableByIndex(index, &size));
  if (bytes == nullptr || offset >= size) {
    if (bytes != nullptr) gSt->BootServices->FreePool(bytes);
    Say("setbyte: the variable has no such byte");
    return EFI_INVALID_PARAMETER;
  }
  bytes[offset] = (UINT8)value;
  // The whole variable goes back with one byte changed, at the size it was read with.
  const EFI_STATUS status = access->WriteVariableByIndex(index, bytes, size);
  gSt->BootServices->FreePool(bytes);
  SayWithByte(EFI_ERROR(status) ? "setbyte: the front end did not store " : "setbyte: the front end stored ",
              (UINT8)value);
  return status;
}

EFI_STATUS ShowVariableByte(const Arguments &args) {
  UINT16 offset = 0;
  EFI_GUID guid{};
  if (args.Count < 3 || !ParseHex(args.Words[2], &offset)) {
    Say("usage: vexoboot.efi showbyte NAME OFFSET-HEX");
    return EFI_INVALID_PARAMETER;
  }
  if (!FindVariableGuid(args.Words[1], &guid)) {
    Say("showbyte: no such variable in the store");
    return EFI_NOT_FOUND;
  }
  UINT8 bytes[kMaxVariableBytes];
  UINTN size = sizeof(bytes);
  // Reads through the runtime services and not through the front end, so this shows what the store
  // holds.
  EFI_STATUS status = gSt->RuntimeServices->GetVariable(const_cast<CHAR16 *>(reinterpret_cast<const CHAR16 *>(args.Words[1])),
                                                        &guid, nullptr, &size, bytes);
  // After a good read size is the variable's real length, and bytes beyond it in the buffer were
  // never filled.
  if (EFI_ERROR(status) || offset >= size) {
    Say("showbyte: the variable has no such byte");
    return EFI_ERROR(status) ? status : EFI_INVALID_PARAMETER;
  }
  SayWithByte("showbyte: the stored byte is ", bytes[offset]);
  return EFI_SUCCESS;
}

}  // namespace vexo::bootapp
