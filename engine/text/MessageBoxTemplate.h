// The message-box template: a title and a text of a package's strings. The text engine's
// presets and the graphical dialogs share it, and templates cross drivers through the setup
// variable-access protocol, so its layout is fixed.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

// The package-list value that stands for the driver's own strings.
inline constexpr UINT64 kOwnStringPackage = ~0ULL;

struct MessageBoxTemplate {
  UINT16 Reserved0;
  EFI_STRING_ID TitleId;  // 0: no title
  UINT32 Reserved1;
  UINT64 HiiHandle;       // kOwnStringPackage: the driver's own package
  EFI_STRING_ID TextId;
  UINT8 Reserved2[6];
};
static_assert(sizeof(MessageBoxTemplate) == 24);
static_assert(offsetof(MessageBoxTemplate, TitleId) == 2);
static_assert(offsetof(MessageBoxTemplate, HiiHandle) == 8);
static_assert(offsetof(MessageBoxTemplate, TextId) == 16);

constexpr MessageBoxTemplate MakeMessageBoxTemplate(EFI_STRING_ID Title, EFI_STRING_ID Text,
                                                    UINT64 Package = kOwnStringPackage) {
  return {0, Title, 0, Package, Text, {}};
}

}  // namespace vexo
