// The variables of the board's main form set, in the order of their varstores: a variable's
// position here is its variable index in the setup data, and the engine gives several
// positions fixed meanings (platform language 1, timeout 2, the engine's own variable 5,
// "BootOrder" 7, "LegacyDevOrder" 8, "DriverOrder" 23 ...).
#pragma once

#include <uefi/GlobalVariable.h>
#include <uefi/Tables.h>

#include <array>
#include <optional>
#include <string_view>

#include "board/data/BoardGuids.h"

namespace vexo::board {

// How the engine reaches a variable: straight through Get/SetVariable, or as a buffer varstore
// that HII Config Routing hands to the board's setup driver.
enum class VarAccess { Uefi, Buffer };

struct BoardVariable {
  const char *name;
  EFI_GUID guid;
  UINT16 size;
  VarAccess access;
};

inline constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

inline constexpr std::array<BoardVariable, 28> kBoardVariables = {{
    {"Setup", kSetupVariableGuid, 443, VarAccess::Buffer},                  // 0
    {"PlatformLang", EFI_GLOBAL_VARIABLE, 6, VarAccess::Uefi},              // 1
    {"Timeout", EFI_GLOBAL_VARIABLE, 2, VarAccess::Uefi},                   // 2
    {"UserDefaults", kEngineVariableGuid, 16, VarAccess::Uefi},             // 3
    {"DynamicPageEntries", kEngineVariableGuid, 16, VarAccess::Uefi},       // 4
    {"OzrVynSetup", kEngineVariableGuid, 81, VarAccess::Uefi},              // 5
    {"IDESecDev", kSecurityDeviceGuid, 146, VarAccess::Uefi},               // 6
    {"BootOrder", EFI_GLOBAL_VARIABLE, 2, VarAccess::Uefi},                 // 7
    {"LegacyDevOrder", kLegacyDevOrderGuid, 8, VarAccess::Uefi},            // 8
    {"SecureBootSetup", kMainFormSetGuid, 8, VarAccess::Uefi},              // 9
    {"SecureVarPresent", kMainFormSetGuid, 6, VarAccess::Uefi},             // 10
    {"BootManager", kEngineVariableGuid, 2, VarAccess::Uefi},               // 11
    {"BootNowCount", kEngineVariableGuid, 2, VarAccess::Uefi},              // 12
    // The list variable of the Save & Exit items the front end answers itself: its one question
    // is never shown, and each item's condition compares it with the item's id.
    {"ExitItemList", kEngineVariableGuid, 2, VarAccess::Uefi},              // 13
    {"EngineSlot14", kEngineVariableGuid, 2, VarAccess::Uefi},              // 14
    {"LegacyGroupCount", kEngineVariableGuid, 2, VarAccess::Uefi},          // 15
    {"BoardSlot16", kSetupVariableGuid, 4, VarAccess::Buffer},              // 16
    {"BoardSlot17", kSetupVariableGuid, 4, VarAccess::Buffer},              // 17
    {"DynamicPageCount", kSetupVariableGuid, 4, VarAccess::Buffer},         // 18
    {"BoardSlot19", kSetupVariableGuid, 4, VarAccess::Buffer},              // 19
    {"BoardSlot20", kSetupVariableGuid, 4, VarAccess::Buffer},              // 20
    {"BoardSlot21", kSetupVariableGuid, 4, VarAccess::Buffer},              // 21
    {"DriverManager", kEngineVariableGuid, 2, VarAccess::Uefi},             // 22
    {"DriverOrder", EFI_GLOBAL_VARIABLE, 2, VarAccess::Uefi},               // 23
    {"SetupLedData", kSetupVariableGuid, 4, VarAccess::Uefi},               // 24
    // The engine reserves index 25 for deleting driver options and gives it no defaults: the
    // preset curves, which no question shows, sit there, and the fan settings at 27.
    {"TavoFanConfig", kSetupVariableGuid, 110, VarAccess::Uefi},            // 25
    {"VARSTORE_OCMR_SETTINGS_NAME", {0xc05fba7d, 0x7a92, 0x49e0, {0xbc, 0xee, 0x23, 0x3b, 0x14, 0xdc, 0xa8, 0x03}},
     32, VarAccess::Buffer},                                                // 26
    {"TavoFan", kSetupVariableGuid, 90, VarAccess::Uefi},                   // 27
}};

// Variable indexes the board's forms bind questions to.
inline constexpr UINT16 kSetupIndex = 0;
inline constexpr UINT16 kPlatformLangIndex = 1;
inline constexpr UINT16 kTimeoutIndex = 2;
inline constexpr UINT16 kEngineVariableIndex = 5;
inline constexpr UINT16 kExitItemListIndex = 13;
inline constexpr UINT16 kTavoFanConfigIndex = 25;
inline constexpr UINT16 kTavoFanIndex = 27;

// Varstore id of variable index i in the form set.
constexpr UINT16 VarStoreIdOf(UINT16 index) { return (UINT16)(index + 1); }

// The buffer variable of that name and GUID, when the board serves it.
std::optional<UINTN> FindBufferVariable(std::u16string_view name, const EFI_GUID &guid);

}  // namespace vexo::board
