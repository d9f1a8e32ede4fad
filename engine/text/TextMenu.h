// The popup menu: a sectioned popup listing items with a highlighted one, separators,
// disabled and hidden items, hot keys and a scroll bar; and its modal form.
#pragma once

#include <cstddef>

#include "engine/text/TextPopup.h"

namespace vexo {

enum class PopupItemState : UINT8 { Normal = 0, Disabled = 1, Hidden = 2, HiddenExitKey = 3 };

struct PopupItem;
using PopupItemRoutine = EFI_STATUS(EFIAPI *)(VOID *Data, VOID *Menu, UINT16 *Index);

struct PopupItem {
  EFI_STRING_ID StringId;  // 0: a separator line
  UINT16 Reserved0;
  UINT16 HotKeyScanCode;
  CHAR16 HotKeyCharacter;
  UINT32 HotKeyShiftState;
  UINT32 Reserved1;
  PopupItemRoutine Routine;
  VOID *Data;
  UINT8 State;  // PopupItemState
  UINT8 Reserved2[7];
};
static_assert(sizeof(PopupItem) == 40);
static_assert(offsetof(PopupItem, HotKeyShiftState) == 8);
static_assert(offsetof(PopupItem, Routine) == 16);
static_assert(offsetof(PopupItem, Data) == 24);
static_assert(offsetof(PopupItem, State) == 32);

struct TextMenu {
  TextPopup Popup;
  ScreenBuffer *SavedScreen;
  EFI_HII_HANDLE Package;
  PopupItem *Items;  // own copy: visible items first, then the hidden ones
  UINT16 ItemCount;
  UINT16 HiddenCount;
  UINT16 Selected;
  UINT16 FirstShown;
  UINT16 LastShown;
  UINT8 ScrollBar;
  UINT16 Done;
};

struct MenuData {
  EFI_STRING_ID TitleId;
  UINT16 ItemCount;
  const PopupItem *Items;
  EFI_STRING_ID HelpId;
  const SetupControl *Control;
  UINT16 HiddenCount;
};

struct MenuMethodTable {
  ControlMethodTable Base;
  EFI_STATUS(EFIAPI *InitializeWithItems)(VOID *Object, const MenuData *Data);
};
extern const MenuMethodTable kTextMenuMethods;

// Runs the menu until an item without routine is chosen (success, *Index its caller's
// index), escape or an exit-key item (EFI_ABORTED); EFI_UNSUPPORTED when all are hidden.
EFI_STATUS EFIAPI ShowTextPopupMenu(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                    PopupItem *Items, UINT16 ItemCount, UINT16 *Index);

}  // namespace vexo
