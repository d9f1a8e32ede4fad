// Writer of NVAR variable stores (the content of the "StdDefaults" and "MfgDefaults" default
// stores): records from offset 0, erased free space, then the GUID table growing down from the
// end (index 0 is the last 16 bytes).
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/Guid.h>

#include <optional>
#include <string>

namespace vexo::fwbuild {

inline constexpr UINT32 kNvarSignature = 0x5241564E;  // "NVAR"
inline constexpr UINT8 kNvarFlagAsciiName = 0x02;
inline constexpr UINT8 kNvarFlagGuidInline = 0x04;
inline constexpr UINT8 kNvarFlagDataOnly = 0x08;
inline constexpr UINT8 kNvarFlagExtHeader = 0x10;
inline constexpr UINT8 kNvarFlagValid = 0x80;
inline constexpr UINT32 kNvarNoNext = 0xFFFFFF;

#pragma pack(push, 1)
struct NvarRecordHeader {
  UINT32 Signature;
  UINT16 Size;
  UINT8 Next[3];
  UINT8 Flags;
};
static_assert(sizeof(NvarRecordHeader) == 10);
#pragma pack(pop)

struct NvarVariable {
  std::u16string name;
  EFI_GUID guid{};
  Bytes data;
  bool inlineGuid = false;   // else a one-byte index into the store's GUID table
  bool checksum = false;     // adds the 1-byte-attribute, 1-byte-sum, 2-byte-size extended header
  std::vector<Bytes> updates;  // newer values, written as data-only records chained from this one
};

class NvarStoreBuilder {
 public:
  NvarStoreBuilder &Add(NvarVariable variable) {
    variables_.push_back(std::move(variable));
    return *this;
  }
  // Nullopt when a record exceeds the 16-bit size or the GUID table its 256 entries.
  std::optional<Bytes> Build() const;

 private:
  std::vector<NvarVariable> variables_;
};

}  // namespace vexo::fwbuild
