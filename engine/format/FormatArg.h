// One argument of the wide formatter. Arguments travel as a typed, counted list, so a
// directive with no argument left reads a zero instead of whatever lies on the stack.
#pragma once

#include <uefi/Uefi.h>

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace vexo {

class FormatArg {
 public:
  enum class Kind : UINT8 { None, Integer, WideString, AsciiString, Guid, Pointer };

  constexpr FormatArg() = default;
  template <std::integral T>
  constexpr FormatArg(T value)
      : kind_(Kind::Integer), bits_(std::is_signed_v<T> ? (UINT64)(INT64)value : (UINT64)value) {}
  template <class E>
    requires std::is_enum_v<E>
  constexpr FormatArg(E value) : FormatArg(static_cast<std::underlying_type_t<E>>(value)) {}
  constexpr FormatArg(const CHAR16 *text) : kind_(Kind::WideString), pointer_(text) {}
  constexpr FormatArg(const CHAR8 *text) : kind_(Kind::AsciiString), pointer_(text) {}
  constexpr FormatArg(const EFI_GUID *guid) : kind_(Kind::Guid), pointer_(guid) {}
  constexpr FormatArg(const VOID *pointer) : kind_(Kind::Pointer), pointer_(pointer) {}
  constexpr FormatArg(std::nullptr_t) : kind_(Kind::Pointer) {}

  constexpr Kind GetKind() const { return kind_; }
  constexpr UINT64 Bits() const { return kind_ == Kind::Integer ? bits_ : (UINT64)(UINTN)pointer_; }
  constexpr const VOID *Pointer() const { return kind_ == Kind::Integer ? nullptr : pointer_; }

 private:
  Kind kind_ = Kind::None;
  UINT64 bits_ = 0;
  const VOID *pointer_ = nullptr;
};

}  // namespace vexo
