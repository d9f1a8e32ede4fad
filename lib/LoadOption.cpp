/*
 * Takes a load option apart front to back with one reader: the fixed head, the description, the
 * path list whose length the head gives, and the rest as optional data. The other two routines
 * turn a variable name into its option number and back.
 */
#include "lib/LoadOption.h"

#include "lib/ByteReader.h"
#include "lib/DevicePathLib.h"

namespace vexo {

EFI_STATUS ReadLoadOption(const VOID *Data, UINTN Size, LoadOptionFields *Fields) {
  if (Fields == nullptr) return EFI_INVALID_PARAMETER;
  ByteReader reader(Data, Size);
  EFI_LOAD_OPTION_HEAD head{};
  if (!reader.Read(&head)) return EFI_INVALID_PARAMETER;
  UINTN chars = 0;
  if (!reader.MeasureString16(&chars)) return EFI_INVALID_PARAMETER;
  std::u16string description(chars, u'\0');
  reader.ReadBytes(description.data(), chars * sizeof(CHAR16));
  reader.Skip(sizeof(CHAR16));
  const UINT8 *paths = reader.Take(head.FilePathListLength);
  if (paths == nullptr) return EFI_INVALID_PARAMETER;

  // The caller's record is written only from here on, so a failed read leaves it as it was.
  Fields->Attributes = head.Attributes;
  Fields->Description = std::move(description);
  Fields->DevicePath.clear();
  // A malformed path list is no error: the optional data behind it is still kept.
  if (IsDevicePathValid(paths, head.FilePathListLength)) {
    Fields->DevicePath.assign(paths, paths + head.FilePathListLength);
  }
  Fields->OptionalData.assign(reader.Current(), reader.Current() + reader.Remaining());
  return EFI_SUCCESS;
}

BOOLEAN ParseOptionNumber(const CHAR16 *Name, UINTN PrefixChars, UINT16 *Number) {
  if (Name == nullptr || Number == nullptr) return FALSE;
  UINT16 value = 0;
  // The prefix is not compared, only checked for an early terminator so that the digits are not
  // read past the name's end.
  for (UINTN i = 0; i < PrefixChars; ++i) {
    if (Name[i] == 0) return FALSE;
  }
  for (UINTN i = 0; i < 4; ++i) {
    const CHAR16 c = Name[PrefixChars + i];
    UINT16 digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return FALSE;
    }
    // "1A2F" grows as 0x1, 0x1A, 0x1A2, 0x1A2F.
    value = (UINT16)((value << 4) | digit);
  }
  *Number = value;
  return TRUE;
}

std::u16string OptionVariableName(const CHAR16 *Prefix, UINT16 Number) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string name(Prefix);
  for (int shift = 12; shift >= 0; shift -= 4) name.push_back(kHex[(Number >> shift) & 0xF]);
  return name;
}

}  // namespace vexo
