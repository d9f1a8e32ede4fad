// Whether a secret survived anywhere a test can look: any variable of the store holding the
// text as 8-bit or UTF-16 bytes, in its own or in upper case.
#pragma once

#include <uefi/Uefi.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vexo::test {

// The text and its upper case, each as 8-bit and as UTF-16 bytes.
inline std::vector<std::string> SecretForms(const std::string &text) {
  std::string upper = text;
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> forms = {text, upper};
  for (const std::string &t : {text, upper}) {
    std::string wide;
    for (char c : t) {
      wide.push_back(c);
      wide.push_back('\0');
    }
    forms.push_back(wide);
  }
  return forms;
}

inline bool StoreHoldsSecret(EFI_RUNTIME_SERVICES *Rt, const std::string &text) {
  std::vector<CHAR16> name(256, 0);
  EFI_GUID guid{};
  const std::vector<std::string> forms = SecretForms(text);
  for (int guard = 0; guard < 1000; ++guard) {
    UINTN size = name.size() * sizeof(CHAR16);
    if (EFI_ERROR(Rt->GetNextVariableName(&size, name.data(), &guid))) break;
    UINTN valueSize = 0;
    if (Rt->GetVariable(name.data(), &guid, nullptr, &valueSize, nullptr) != EFI_BUFFER_TOO_SMALL) continue;
    std::vector<UINT8> value(valueSize);
    if (EFI_ERROR(Rt->GetVariable(name.data(), &guid, nullptr, &valueSize, value.data()))) continue;
    for (const std::string &form : forms) {
      if (std::search(value.begin(), value.end(), form.begin(), form.end()) != value.end()) return true;
    }
  }
  return false;
}

}  // namespace vexo::test
