// The post-manager protocol: the 18-routine table through which the boot manager runs the boot
// flow and firmware code shows messages, popups and progress during POST, and the graphical
// provider of those popups that another driver may install.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Hii.h>
#include <uefi/KeyCode.h>
#include <uefi/Uefi.h>

#include <cstddef>

#include "engine/core/BootFlowServices.h"

namespace vexo {

inline constexpr EFI_GUID POST_UI_PROVIDER_PROTOCOL_GUID = {
    0x113fd31a, 0xbe8b, 0x418b, {0xb0, 0x34, 0x7e, 0xaf, 0xe5, 0xc6, 0x0c, 0x99}};

struct PopupItem;
struct TextEntryItem;
struct ExitKeyRecord;

using PostEntryFilter = UINTN(EFIAPI *)(UINTN FieldIndex, CHAR16 Character, const CHAR16 *CurrentValue);

struct PostManagerProtocol {
  EFI_STATUS(EFIAPI *RunBootFlow)();
  EFI_STATUS(EFIAPI *ShowPostMessage)(CHAR16 *Text);
  EFI_STATUS(EFIAPI *ShowPostMessageEx)(CHAR16 *Text, UINTN Attribute);
  EFI_STATUS(EFIAPI *DrawPostText)(CHAR16 *Text, UINTN X, UINTN Y, UINTN Alignment, UINT32 Foreground,
                                   UINT32 Background);
  EFI_STATUS(EFIAPI *PostMessageBox)(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result);
  EFI_STATUS(EFIAPI *LeaveQuietBoot)();
  EFI_STATUS(EFIAPI *SetPostCursor)(UINTN Column, UINTN Row);
  EFI_STATUS(EFIAPI *GetPostCursor)(UINTN *Column, UINTN *Row);
  EFI_STATUS(EFIAPI *SetupProgressBar)(UINT64 X, UINT64 Y, UINT64 Width, UINT64 Height, UINT64 Steps);
  EFI_STATUS(EFIAPI *StepProgressBar)();
  UINTN(EFIAPI *GetPostState)(VOID *Arg1, VOID *Arg2, VOID *Arg3, VOID *Arg4);
  EFI_STATUS(EFIAPI *PostTimedMessageBox)(CHAR16 *Title, CHAR16 *Text, UINTN Seconds, EFI_EVENT *Event);
  EFI_STATUS(EFIAPI *SetPostByte)(UINT8 Byte);
  EFI_STATUS(EFIAPI *PostPopupMenu)(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                    PopupItem *Items, UINT16 ItemCount, UINT16 *Selected);
  EFI_STATUS(EFIAPI *PostMessageBoxEx)(CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer, UINT32 ColourStyle, UINT8 Layout,
                                       EFI_STRING_ID *ButtonIds, UINT16 ButtonCount, ExitKeyRecord *ExitKeys,
                                       UINT16 ExitKeyCount, UINT8 *Result, ExitKeyRecord *Key);
  EFI_STATUS(EFIAPI *PostProgressBox)(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer,
                                      UINTN Percentage, VOID **Box, ExitKeyRecord *Key);
  EFI_STATUS(EFIAPI *GetPostByte)(UINT8 *Byte);
  EFI_STATUS(EFIAPI *PostTextEntryDialog)(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, TextEntryItem *Items,
                                          UINTN ItemCount, PostEntryFilter Filter);
};
static_assert(sizeof(PostManagerProtocol) == 18 * sizeof(VOID *));
static_assert(offsetof(PostManagerProtocol, PostPopupMenu) == 13 * sizeof(VOID *));
static_assert(offsetof(PostManagerProtocol, PostTextEntryDialog) == 17 * sizeof(VOID *));

// The graphical provider's table: the slots this driver calls keep the post-manager slot's
// arguments; 9-11 are the provider's password box (the drive prompts draw through them), 13 is
// the provider's own.
struct PostUiProviderProtocol {
  EFI_STATUS(EFIAPI *MessageBox)(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result);
  EFI_STATUS(EFIAPI *SetupProgressBar)(UINT64 X, UINT64 Y, UINT64 Width, UINT64 Height, UINT64 Steps);
  EFI_STATUS(EFIAPI *StepProgressBar)();
  UINTN(EFIAPI *GetPostState)(VOID *Arg1, VOID *Arg2, VOID *Arg3, VOID *Arg4);
  EFI_STATUS(EFIAPI *TimedMessageBox)(CHAR16 *Title, CHAR16 *Text, UINTN Seconds, EFI_EVENT *Event);
  EFI_STATUS(EFIAPI *PopupMenu)(EFI_HII_HANDLE HiiHandle, UINT16 TitleId, UINT16 HelpId, PopupItem *Items,
                                UINT16 ItemCount, UINT16 *Selected);
  EFI_STATUS(EFIAPI *MessageBoxEx)(CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer, UINT32 ColourStyle, UINT8 Layout,
                                   EFI_STRING_ID *ButtonIds, UINT16 ButtonCount, ExitKeyRecord *ExitKeys,
                                   UINT16 ExitKeyCount, UINT8 *Result, ExitKeyRecord *Key);
  EFI_STATUS(EFIAPI *ProgressBox)(UINTN Operation, CHAR16 *Title, CHAR16 *Text, CHAR16 *Footer, UINTN Percentage,
                                  VOID **Box, ExitKeyRecord *Key);
  EFI_STATUS(EFIAPI *TextEntryDialog)(EFI_HII_HANDLE Package, UINT16 TitleId, TextEntryItem *Items, UINTN ItemCount,
                                      PostEntryFilter Filter);
  EFI_STATUS(EFIAPI *ReadPromptText)(CHAR16 *Buffer, UINTN MaxChars, UINTN Column, UINTN Row);
  EFI_STATUS(EFIAPI *OpenPromptBox)(EFI_STRING_ID TitleId, UINTN Width, UINTN *Column, UINTN *Row);
  EFI_STATUS(EFIAPI *DrawPromptLine)(UINTN Width, EFI_STRING_ID StringId, UINTN Column, UINTN Row, BOOLEAN Wait);
  EFI_STATUS(EFIAPI *Start)(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
  VOID *Reserved13;
  EFI_STATUS(EFIAPI *ShareVariable)(UINT32 Index, BOOLEAN Set, VOID *Address, VOID *Extra);
  EFI_STATUS(EFIAPI *PasswordPrompt)(VOID *Arg1, VOID *Arg2, VOID *Arg3, VOID *Arg4);
};
static_assert(offsetof(PostUiProviderProtocol, Start) == 12 * sizeof(VOID *));
static_assert(offsetof(PostUiProviderProtocol, ShareVariable) == 14 * sizeof(VOID *));

// The installed table. The graphical setup swaps slots 4, 8, 9, 13 and 15 while it runs.
extern PostManagerProtocol gPostManagerProtocol;
// The table as this driver installs it: what the graphical setup writes back, and the text
// routines its dialog stand-ins call.
const PostManagerProtocol &PostManagerOwnRoutines();

}  // namespace vexo
