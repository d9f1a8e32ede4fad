// Stored password fields ("OzrVynSetup" bytes 0-79): any 40 bytes checked against any typed
// text; a field made from the text must verify, and no field may match an empty text.
#include <cstring>

#include "boot/security/PasswordField.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  UINT8 field[kPasswordFieldBytes] = {};
  std::memcpy(field, data, size < sizeof(field) ? size : sizeof(field));
  CHAR16 text[kPasswordChars + 1] = {};
  if (size > sizeof(field)) {
    const size_t bytes = size - sizeof(field);
    std::memcpy(text, data + sizeof(field), bytes < sizeof(text) - 2 ? bytes : sizeof(text) - 2);
  }
  const FieldMatch match = VerifyPasswordField(field, text, kPasswordChars);
  if (text[0] == 0 && match != FieldMatch::NoMatch) __builtin_trap();
  if (!IsPasswordFieldSet(field) && match != FieldMatch::NoMatch) __builtin_trap();
  if (text[0] != 0) {
    UINT8 made[kPasswordFieldBytes];
    if (EncodePasswordField(text, kPasswordChars, made) == EFI_SUCCESS &&
        VerifyPasswordField(made, text, kPasswordChars) != FieldMatch::Match) {
      __builtin_trap();
    }
  }
  return 0;
}
