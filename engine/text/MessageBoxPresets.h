// The confirmation texts of the setup's exits and value operations, shared by the text-mode
// message boxes and the graphical dialogs, and the three templates of the graphical pages.
#pragma once

#include <iterator>

#include "engine/text/MessageBoxTemplate.h"

namespace vexo {

enum class MessageBoxPreset : UINT8 {
  LoadPreviousValues,
  LoadFailSafeDefaults,
  LoadOptimizedDefaults,
  SaveSetupValues,
  SaveAndExit,
  ExitWithoutSaving,
  SaveAndReset,
  ResetWithoutSaving,
  GeneralHelp,
  SaveUserDefaults,
  RestoreUserDefaults,
  InvalidPassword,
  ClearOldPassword,
  SecureBootWarning,
  Count
};

inline constexpr MessageBoxTemplate MessageBoxPresetTable[] = {
    MakeMessageBoxTemplate(32, 33),  // "Load Previous Values" / "Load Previous Values?"
    MakeMessageBoxTemplate(34, 36),  // "Load Fail-Safe Defaults" / "Load Fail-Safe Defaults?"
    MakeMessageBoxTemplate(37, 39),  // "Load Optimized Defaults" / "Load Optimized Defaults?"
    MakeMessageBoxTemplate(46, 47),  // "Save Setup Values" / "Save configuration?"
    MakeMessageBoxTemplate(40, 42),  // "Save & Exit Setup" / "Save configuration and exit?"
    MakeMessageBoxTemplate(48, 49),  // "Exit Without Saving" / "Quit without saving?"
    MakeMessageBoxTemplate(43, 45),  // "Save & reset" / "Save configuration and reset?"
    MakeMessageBoxTemplate(50, 51),  // "Reset Without Saving" / "Reset without saving?"
    MakeMessageBoxTemplate(26, 27),  // "General Help" / the text-mode key list
    MakeMessageBoxTemplate(52, 47),  // "Save Values as User Defaults" / "Save configuration?"
    MakeMessageBoxTemplate(53, 54),  // "Restore User Defaults" / "Restore User Defaults?"
    MakeMessageBoxTemplate(71, 20),  // "ERROR" / "Invalid Password"
    MakeMessageBoxTemplate(72, 70),  // "WARNING" / "Clear Old Password. Continue?"
    MakeMessageBoxTemplate(72, 73),  // "WARNING" / the Secure Boot notice
};
static_assert(std::size(MessageBoxPresetTable) == static_cast<UINTN>(MessageBoxPreset::Count));

constexpr const MessageBoxTemplate &PresetTemplate(MessageBoxPreset Preset) {
  return MessageBoxPresetTable[static_cast<UINTN>(Preset)];
}

// The graphical pages' own: the hot-key help, the wrong current password, the empty file list.
inline constexpr MessageBoxTemplate kHotKeyHelpTemplate = MakeMessageBoxTemplate(177, 179);
inline constexpr MessageBoxTemplate kInvalidCurrentPasswordTemplate = MakeMessageBoxTemplate(71, 175);
inline constexpr MessageBoxTemplate kNoValidFileTemplate = MakeMessageBoxTemplate(71, 176);

}  // namespace vexo
