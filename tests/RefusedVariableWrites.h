// A flash part that refuses one variable: while an instance lives, the platform's SetVariable
// answers EFI_DEVICE_ERROR for writes (or only deletes) of that name and changes nothing; the
// table is put back when it goes. One instance at a time. Install() alone patches a table
// that ends with its platform (a scripted session's).
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <string_view>

namespace vexo::test {

class RefusedVariableWrites {
 public:
  enum class Refuse { Deletes, Everything };

  RefusedVariableWrites(EFI_RUNTIME_SERVICES *Rt, std::u16string Name, Refuse What) : rt_(Rt) {
    Install(Rt, std::move(Name), What);
  }
  static void Install(EFI_RUNTIME_SERVICES *Rt, std::u16string Name, Refuse What) {
    State() = {Rt->SetVariable, std::move(Name), What, 0};
    Rt->SetVariable = Refusing;
  }
  ~RefusedVariableWrites() { rt_->SetVariable = State().real; }
  RefusedVariableWrites(const RefusedVariableWrites &) = delete;
  RefusedVariableWrites &operator=(const RefusedVariableWrites &) = delete;

  // How many calls were refused.
  static UINTN Refused() { return State().refused; }

 private:
  struct Shared {
    EFI_SET_VARIABLE real = nullptr;
    std::u16string name;
    Refuse what = Refuse::Deletes;
    UINTN refused = 0;
  };
  static Shared &State() {
    static Shared shared;
    return shared;
  }
  static EFI_STATUS EFIAPI Refusing(CHAR16 *Name, EFI_GUID *Guid, UINT32 Attributes, UINTN Size, VOID *Data) {
    Shared &s = State();
    const bool deletes = Size == 0 || (Attributes & (EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS)) == 0;
    if (Name != nullptr && std::u16string_view(Name) == s.name && (s.what == Refuse::Everything || deletes)) {
      ++s.refused;
      return EFI_DEVICE_ERROR;
    }
    return s.real(Name, Guid, Attributes, Size, Data);
  }

  EFI_RUNTIME_SERVICES *rt_;
};

}  // namespace vexo::test
