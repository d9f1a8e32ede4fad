// The fixed meanings the engine gives to positions of the setup-data variable list: how each
// index reaches its store, whether a write counts as a user change, and whether it takes part
// in the user defaults and in value-set loads.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

enum class VariableStoreKind : UINT8 { Uefi, Hii };

// How LoadValueSet treats an index.
enum class ValueSetCopy : UINT8 {
  Question,       // the question's bytes
  None,           // left as it is
  WholeEntry,     // the whole entry replaces the working one (the option orders)
  LegacyReorder,  // re-derived by the legacy order writer
};

struct SpecialIndexRow {
  UINT32 First;
  UINT32 Last;
  VariableStoreKind Store;
  bool RaisesChange;
  bool InUserDefaults;
  ValueSetCopy ValueSet;
};

// The row of an index; indexes outside the table get the HII row that raises changes and takes
// part in everything.
const SpecialIndexRow &SpecialIndex(UINT32 Index);

// Indexes with their own load, write and save handling.
inline constexpr UINT32 kPlatformLangIndex = 1;
inline constexpr UINT32 kUserDefaultsIndex = 3;
inline constexpr UINT32 kEngineSetupIndex = 5;
inline constexpr UINT32 kBootOrderIndex = 7;
inline constexpr UINT32 kLegacyDevOrderIndex = 8;
inline constexpr UINT32 kLegacyGroupCountIndex = 15;
inline constexpr UINT32 kDynamicPageCountIndex = 18;
inline constexpr UINT32 kDriverOrderIndex = 23;

// The two 40-byte password fields at the start of "OzrVynSetup": no default, user-defaults
// blob or value set ever carries or changes them.
inline constexpr UINTN kPasswordFieldsSize = 80;

}  // namespace vexo
