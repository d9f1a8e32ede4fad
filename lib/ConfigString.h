// HII configuration strings (<ConfigRequest>, <ConfigResp>, <MultiConfig...>): one parser and
// one writer for the whole system.
//
// Shape: blocks "GUID=<32 hex>&NAME=<4n hex>&PATH=<2n hex>" each followed by elements
// "&<label>" or "&<label>=<hex>" until the next "&GUID=" or the end. GUID and PATH are the
// bytes in memory order, NAME the UTF-16 characters in order, all lower-case on output.
// OFFSET and WIDTH are hex numbers; VALUE holds WIDTH bytes as one hex number (last byte first).
#pragma once

#include <uefi/DevicePath.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// One "&label[=value]" element after a header; offsets count characters from the string start.
struct ConfigElement {
  std::u16string_view label;
  std::u16string_view value;
  bool hasValue = false;
  UINTN start = 0;  // the '&' before the label
};

struct ConfigBlock {
  EFI_GUID guid{};
  std::u16string name;
  std::vector<UINT8> path;     // device path bytes as written (validity not checked)
  UINTN start = 0;             // the 'G' of "GUID="
  UINTN headerEnd = 0;         // one past the PATH digits
  UINTN end = 0;               // one past the last element
  std::vector<ConfigElement> elements;

  std::u16string_view Header(std::u16string_view text) const { return text.substr(start, headerEnd - start); }
  std::u16string_view Text(std::u16string_view text) const { return text.substr(start, end - start); }
};

// Splits text into blocks. On malformed text returns false and sets *errorOffset to the '&'
// before the failing element, or to 0 when the first part fails (the Progress rule).
bool ParseConfigString(std::u16string_view text, std::vector<ConfigBlock> *blocks, UINTN *errorOffset);

// Hex digits of a CHAR16, or -1.
int ConfigHexDigit(CHAR16 c);

// Decoders; false on a non-hex digit or a length the form forbids.
bool DecodeConfigBytes(std::u16string_view hex, std::vector<UINT8> *out);    // byte order, even count
bool DecodeConfigNumber(std::u16string_view hex, std::vector<UINT8> *out);   // number order
bool DecodeConfigName(std::u16string_view hex, std::u16string *out);         // 4 digits a character
bool DecodeConfigUint(std::u16string_view hex, UINT64 *out);                 // at most 16 digits

enum class HexCase { Lower, Upper };

// Writers.
void AppendConfigBytes(std::u16string &out, const void *data, UINTN size, HexCase hexCase = HexCase::Lower);
void AppendConfigNumber(std::u16string &out, const void *data, UINTN size, HexCase hexCase = HexCase::Lower);
void AppendConfigName(std::u16string &out, std::u16string_view name);
void AppendConfigUint(std::u16string &out, UINT64 value);  // lower case, no leading zeros
void AppendConfigText(std::u16string &out, const char *ascii);
// "GUID=...&NAME=...&PATH=..." for a varstore; pathSize includes the end node.
void AppendConfigHeader(std::u16string &out, const EFI_GUID &guid, std::u16string_view name,
                        const void *path, UINTN pathSize);

// The element of a block with this label (case-sensitive), or nullptr.
const ConfigElement *FindConfigElement(const ConfigBlock &block, std::u16string_view label);

}  // namespace vexo
