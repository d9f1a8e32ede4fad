// The value of the IFR evaluators: a type byte and 22 value bytes.
#pragma once

#include <uefi/Ifr.h>

#include <cstring>

namespace vexo {

enum class IfrValueType : UINT8 {
  Uint8 = 0,
  Uint16 = 1,
  Uint32 = 2,
  Uint64 = 3,
  Boolean = 4,
  Time = 5,
  Date = 6,
  String = 7,  // a string id of the control's package list
  NoValue = 8,
  Undefined = 9,
};

#pragma pack(push, 1)
struct IfrValue {
  UINT8 Type = (UINT8)IfrValueType::NoValue;
  UINT8 Value[22] = {};

  IfrValueType Kind() const { return (IfrValueType)Type; }
  bool IsInteger() const { return Type <= (UINT8)IfrValueType::Uint64; }
  // Types 0-6 read as a zero-extended 64-bit number.
  UINT64 AsUint64() const {
    UINT64 v = 0;
    std::memcpy(&v, Value, 8);
    return v;
  }
  bool AsBoolean() const { return Value[0] != 0; }
  EFI_STRING_ID AsStringId() const {
    EFI_STRING_ID id;
    std::memcpy(&id, Value, 2);
    return id;
  }

  static IfrValue Of(IfrValueType Type, UINT64 Number) {
    IfrValue v;
    v.Type = (UINT8)Type;
    std::memcpy(v.Value, &Number, 8);
    return v;
  }
  static IfrValue Uint64(UINT64 Number) { return Of(IfrValueType::Uint64, Number); }
  static IfrValue Boolean(bool B) { return Of(IfrValueType::Boolean, B ? 1 : 0); }
  static IfrValue String(EFI_STRING_ID Id) { return Of(IfrValueType::String, Id); }
  static IfrValue Typed(IfrValueType Type) { return Of(Type, 0); }
};
#pragma pack(pop)
static_assert(sizeof(IfrValue) == 23);

}  // namespace vexo
