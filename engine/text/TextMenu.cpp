/*
 * Runs a popup menu over a list that item routines may change while it is open. ShowTextPopupMenu
 * publishes the caller's array in gTextPopups, BuildMenu copies it into the menu with visible
 * items first, and RunMenu draws and reads keys until Done is set. A key goes through
 * MenuHandleAction to the ItemChosen callback, which runs the item's routine and then compares the
 * copy with the caller's list. Menu order and caller order can differ, so results are mapped back
 * by string id.
 */
#include "engine/text/TextMenu.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/DisplayWidth.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/KeyInput.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/TextPopupState.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr UINT8 kHighlight = 0x0F;
constexpr EFI_STRING_ID kHiddenMarkerId = 1;

TextMenu *AsMenu(VOID *Object) { return static_cast<TextMenu *>(Object); }
PopupItemState StateOf(const PopupItem &item) { return static_cast<PopupItemState>(item.State); }
bool IsHidden(const PopupItem &item) {
  return StateOf(item) == PopupItemState::Hidden || StateOf(item) == PopupItemState::HiddenExitKey;
}
// Separators have id 0, so the highlight skips them as it does disabled and hidden items.
bool Selectable(const PopupItem &item) { return item.StringId != 0 && StateOf(item) == PopupItemState::Normal; }
// Three zero fields mean that the item has no hot key; without this test they would be compared
// with the pressed key as if they were one.
bool HasHotKey(const PopupItem &item) {
  return item.HotKeyScanCode != 0 || item.HotKeyCharacter != 0 || item.HotKeyShiftState != 0;
}
bool HotKeyMatches(const PopupItem &item, const KeyRecord &key) {
  return HasHotKey(item) && KeyMatches(key, item.HotKeyScanCode, item.HotKeyCharacter, item.HotKeyShiftState);
}
// Also the index of the first hidden item, because hidden items are stored last.
UINT16 VisibleCount(const TextMenu &menu) { return (UINT16)(menu.ItemCount - menu.HiddenCount); }

CHAR16 *ItemText(const TextMenu &menu, const PopupItem &item) {
  return item.StringId != 0 ? GetHiiString(menu.Package, item.StringId, nullptr) : nullptr;
}

// The caller's items in menu order: visible first, then hidden; items with id 1 become hidden.
std::vector<PopupItem> OrderItems(PopupItem *items, UINT16 count, UINT16 *hidden) {
  std::vector<PopupItem> ordered;
  for (UINT16 i = 0; i < count; ++i) {
    // Written into the caller's own array, so the later comparison in RefreshItems finds the same
    // state on both sides.
    if (items[i].StringId == kHiddenMarkerId) items[i].State = static_cast<UINT8>(PopupItemState::Hidden);
  }
  // Two passes keep the caller's order within each group: A, hidden H, B becomes A, B, H.
  for (UINT16 i = 0; i < count; ++i) {
    if (!IsHidden(items[i])) ordered.push_back(items[i]);
  }
  for (UINT16 i = 0; i < count; ++i) {
    if (IsHidden(items[i])) ordered.push_back(items[i]);
  }
  *hidden = 0;
  for (const PopupItem &item : ordered) *hidden = (UINT16)(*hidden + (IsHidden(item) ? 1 : 0));
  return ordered;
}

EFI_STATUS EFIAPI MenuCreate(VOID **Object) {
  EFI_STATUS status = AllocateObject(Object, sizeof(TextMenu));
  if (EFI_ERROR(status)) return status;
  status = kTextPopupMethods.Create(Object);
  if (EFI_ERROR(status)) return status;
  static_cast<TextRootObject *>(*Object)->Methods = &kTextMenuMethods.Base;
  AsMenu(*Object)->Popup.Sectioned = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MenuDestroy(VOID *Object, UINT8 Free) {
  TextMenu *menu = AsMenu(Object);
  kTextPopupMethods.Destroy(Object, 0);
  // Puts back the screen saved by the first initialization. Clearing the pointer keeps a second
  // Destroy from restoring it again.
  if (menu->SavedScreen != nullptr) RestoreTextScreen(menu->SavedScreen);
  menu->SavedScreen = nullptr;
  if (Free) {
    FreeAndClear(&menu->Popup.Title);
    FreeAndClear(&menu->Items);
    FreeAndClear(&menu->Popup.Footer);
    FreePoolBlock(Object);
  }
  return EFI_SUCCESS;
}

// Expects Data->Items with the visible items first and the last HiddenCount items hidden. It also
// serves for rebuilding an open menu, so it frees what an earlier call left. Data->Items must not
// point at the menu's own array, which is freed before the copy.
EFI_STATUS EFIAPI MenuInitializeWithItems(VOID *Object, const MenuData *Data) {
  TextMenu *menu = AsMenu(Object);
  TextControlBase &base = menu->Popup.Base;
  if (Data == nullptr) return EFI_INVALID_PARAMETER;
  // Without a control, the control and package of the earlier call stay in use.
  if (Data->Control != nullptr) {
    base.Control = *Data->Control;
    menu->Package = ControlPackage(base.Control);
  }
  menu->ItemCount = Data->ItemCount;
  menu->HiddenCount = Data->HiddenCount;
  // One row for each visible item, plus the top and bottom frame rows.
  UINTN height = (UINTN)VisibleCount(*menu) + 2;
  FreeAndClear(&menu->Items);
  // The extra zeroed element keeps the size above zero even for an empty list.
  menu->Items = static_cast<PopupItem *>(AllocateZeroPool((Data->ItemCount + 1) * sizeof(PopupItem)));
  if (menu->Items == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(menu->Items, Data->Items, Data->ItemCount * sizeof(PopupItem));

  const UINTN columns = (UINTN)gTextScreen.Columns;
  UINTN width = 0;
  for (UINT16 i = 0; i < VisibleCount(*menu); ++i) {
    CHAR16 *text = ItemText(*menu, menu->Items[i]);
    const UINTN cells = text ? TextCells(text) : 0;
    FreeAndClear(&text);
    if (cells > width) width = cells;
  }
  // Limits the width taken from the items: on 80 columns it is at most 74, and the 4 cells added
  // further down make 78.
  if (width > columns - 6) width = columns - 6;
  FreeAndClear(&menu->Popup.Title);
  if (Data->TitleId != 0) {
    CHAR16 *title = GetHiiString(menu->Package, Data->TitleId, nullptr);
    if (title != nullptr && TextCells(title) + 3 > columns - 9 && StrLen16(title) > columns - 9) title[columns - 9] = 0;
    const UINTN cells = title ? TextCells(title) : 0;
    if (width < cells + 7) width = cells + 7;
    menu->Popup.Title = title;
  }
  FreeAndClear(&menu->Popup.Footer);
  if (Data->HelpId != 0) {
    menu->Popup.Footer = GetHiiString(menu->Package, Data->HelpId, nullptr);
    for (const std::u16string &line : SplitDrawLines(menu->Popup.Footer)) {
      const UINTN cells = TextCells(line.c_str());
      if (width < cells + 4) width = cells + 4;
    }
  }
  width += 4;
  menu->Selected = 0;
  menu->FirstShown = 0;
  const UINTN rows = (UINTN)gTextScreen.Rows;
  // With 25 rows, 14 visible items need a height of 16, which is cut to 15. LastShown becomes 12,
  // so items 0 to 12 fill the 13 inner rows. The extra column makes room for the scroll bar.
  if (height > rows - 10) {
    height = rows - 10;
    width += 1;
    menu->LastShown = (UINT16)(rows - 13);
  } else {
    // The window covers the whole list: 5 items give height 7 and LastShown 4.
    menu->LastShown = (UINT16)(height - 3);
  }
  base.Width = (UINT16)width;
  base.Height = (UINT16)height;
  GetEngineColourPair(14, &base.Foreground, &base.Background);
  menu->Popup.Framed = 1;
  // Saved on the first call alone. During a rebuild the screen already shows the menu itself, and
  // saving that would lose the picture underneath.
  if (menu->SavedScreen == nullptr) menu->SavedScreen = SaveTextScreen();
  return EFI_SUCCESS;
}

// Moves the shown window so that it contains Selected, then draws the bar. It has to run before
// the rows are drawn, because MenuDraw takes its range from FirstShown and LastShown. The division
// by visible is sound because MenuDraw calls this just for a count above its limit, so not for 0.
VOID DrawScrollBar(TextMenu &menu, UINTN visible) {
  const TextControlBase &base = menu.Popup.Base;
  // The distance between first and last stays fixed while scrolling: with 0 to 12 shown, selecting
  // 13 gives 1 to 13.
  const UINT16 window = (UINT16)(menu.LastShown - menu.FirstShown);
  if (menu.Selected < menu.FirstShown) {
    menu.FirstShown = menu.Selected;
    menu.LastShown = (UINT16)(menu.FirstShown + window);
  } else if (menu.Selected > menu.LastShown) {
    menu.LastShown = menu.Selected;
    menu.FirstShown = (UINT16)(menu.LastShown - window);
  }
  const UINTN column = base.Column + base.Width - 2;
  const CHAR16 up[2] = {GEOMETRICSHAPE_UP_TRIANGLE, 0}, down[2] = {GEOMETRICSHAPE_DOWN_TRIANGLE, 0};
  const CHAR16 thumb[2] = {BLOCKELEMENT_FULL_BLOCK, 0}, track[2] = {BLOCKELEMENT_LIGHT_SHADE, 0};
  const UINT8 attribute = ControlAttribute(base);
  DrawTextAt(column, base.Row + 1, up, attribute);
  DrawTextAt(column, base.Row + base.Height - 2, down, attribute);
  const UINTN span = base.Height > 2 ? base.Height - 2 : 0;
  // The thumb is scaled from the window's place in the list. With height 15 and 26 items, span is
  // 13; a window of 0 to 12 gives from = Row + 2 and to = Row + 8, so the thumb fills Row + 2 to
  // Row + 7.
  const UINTN from = base.Row + 2 + span * menu.FirstShown / visible;
  const UINTN to = base.Row + 2 + span * menu.LastShown / visible;
  for (UINTN r = base.Row + 2; r + 2 < (UINTN)base.Row + base.Height; ++r) {
    DrawTextAt(column, r, r >= from && r < to ? thumb : track, attribute);
  }
}

EFI_STATUS EFIAPI MenuDraw(VOID *Object) {
  TextMenu *menu = AsMenu(Object);
  kTextPopupMethods.Draw(Object);
  const TextControlBase &base = menu->Popup.Base;
  const UINTN visible = VisibleCount(*menu);
  // The same limit as in MenuInitializeWithItems, where count + 2 above Rows - 10 cuts the height.
  // Change both together, or the bar and the window will disagree.
  menu->ScrollBar = visible > gTextScreen.Rows - 12 ? 1 : 0;
  if (menu->ScrollBar) DrawScrollBar(*menu, visible);
  // Text starts 2 cells in and leaves 2 free on the right, or 3 beside the scroll bar.
  const UINTN margin = menu->ScrollBar ? 5 : 4;
  const UINT8 attribute = ControlAttribute(base);
  for (UINTN i = menu->FirstShown; i <= menu->LastShown && i < visible; ++i) {
    const PopupItem &item = menu->Items[i];
    const UINTN row = base.Row + i - menu->FirstShown + 1;
    if (item.StringId == 0) {
      if (menu->Popup.Framed) DrawSeparator(base.Column, row, base.Width, menu->ScrollBar ? FALSE : TRUE);
      continue;
    }
    const bool disabled = StateOf(item) == PopupItemState::Disabled;
    const UINT8 grey = (UINT8)(base.Background | 0x07);
    // A disabled item stays grey even when selected, so the highlight marks just what can be
    // chosen.
    const UINT8 shown = i == menu->Selected ? (disabled ? grey : kHighlight) : (disabled ? grey : attribute);
    CHAR16 *text = ItemText(*menu, item);
    if (text == nullptr) continue;
    const UINTN room = base.Width > margin ? base.Width - margin : 0;
    // The limit is in display cells, which can differ from the number of characters, so the cut
    // position is converted first.
    if (TextCells(text) > room) text[CountCharsInCells(text, room)] = 0;
    DrawTextAt(base.Column + 2, row, text, shown);
    FreeAndClear(&text);
  }
  // The range reaches beyond the box on both sides; the test keeps Row - 2 from wrapping below
  // zero.
  MarkRowsDirty(base.Row > 2 ? base.Row - 2 : 0, (UINTN)base.Row + base.Height + 3);
  return EFI_SUCCESS;
}

// A null index stands for escape, which ItemChosen ignores and RunMenu handles itself.
VOID Choose(TextMenu &menu, UINT16 *index) {
  TextRootObject &root = menu.Popup.Base.Root;
  if (root.Callback != nullptr) root.Callback(root.CallbackContext, &menu, index);
}

// Steps up to the nearest selectable item and wraps from the top to the last one. If item 0 is a
// separator, the step onto it does not return, and the next pass wraps. From the last row it takes
// visible - 1 steps to reach 0 and one more to wrap, which is exactly the loop's bound.
VOID MoveUp(TextMenu &menu) {
  const UINT16 visible = VisibleCount(menu);
  for (UINT16 step = 0; step < visible; ++step) {
    if (menu.Selected == 0) {
      for (UINT16 i = visible; i > 0; --i) {
        if (Selectable(menu.Items[i - 1])) {
          menu.Selected = (UINT16)(i - 1);
          return;
        }
      }
      return;
    }
    --menu.Selected;
    if (Selectable(menu.Items[menu.Selected])) return;
  }
}

// The mirror of MoveUp, wrapping from the last visible item to the first selectable one.
// RefreshItems uses it too, to leave an item that has become disabled.
VOID MoveDown(TextMenu &menu) {
  const UINT16 visible = VisibleCount(menu);
  for (UINT16 step = 0; step < visible; ++step) {
    if (menu.Selected + 1 >= visible) {
      for (UINT16 i = 0; i < visible; ++i) {
        if (Selectable(menu.Items[i])) {
          menu.Selected = i;
          return;
        }
      }
      return;
    }
    ++menu.Selected;
    if (Selectable(menu.Items[menu.Selected])) return;
  }
}

EFI_STATUS EFIAPI MenuHandleAction(VOID *Object, ActionRecord *Input) {
  if (Input == nullptr || Input->Kind != InputKind::Key) return EFI_UNSUPPORTED;
  TextMenu *menu = AsMenu(Object);
  const KeyRecord &key = Input->Payload.Key;
  switch (MapKey(key)) {
    case EngineAction::Up: MoveUp(*menu); break;
    case EngineAction::Down: MoveDown(*menu); break;
    case EngineAction::Enter: Choose(*menu, &menu->Selected); break;
    case EngineAction::Escape: Choose(*menu, nullptr); break;
    default:
      // Searches from the selected item onwards and wraps: with 5 items and 3 selected the order
      // is 3, 4, 0, 1, 2. The nearest item wins when several share a key. Hidden items take part,
      // but exit-key items are left to RunMenu.
      for (UINT16 n = 0; n < menu->ItemCount; ++n) {
        const UINT16 i = (UINT16)((menu->Selected + n) % menu->ItemCount);
        const PopupItem &item = menu->Items[i];
        if (StateOf(item) == PopupItemState::Disabled || StateOf(item) == PopupItemState::HiddenExitKey) continue;
        if (!HotKeyMatches(item, key)) continue;
        UINT16 chosen = i;
        // A hidden item is passed on through chosen alone; Selected has to stay on a visible row.
        if (StateOf(item) != PopupItemState::Hidden) menu->Selected = i;
        Choose(*menu, &chosen);
        // The search has to stop here: the callback may have rebuilt the menu and freed the array
        // that item refers to.
        break;
      }
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MenuSetFocus(VOID *Object, UINT8 Focus) {
  AsMenu(Object)->Popup.Base.Focus = Focus;
  return EFI_SUCCESS;
}

// ---- the modal popup menu ----
struct MenuSession {
  TextMenu *Menu = nullptr;
  EFI_HII_HANDLE Package = nullptr;
  EFI_STRING_ID TitleId = 0;
  EFI_STRING_ID HelpId = 0;
  SetupControl Control{};
  // The caller's variable, holding an index in the caller's order. It also gives the starting item
  // and is handed to item routines.
  UINT16 *CallerIndex = nullptr;
  // Returned by RunMenu once the menu's Done is set.
  EFI_STATUS Result = EFI_SUCCESS;
};

// Reads the published list afresh on each call, which is how changes by the caller get into the
// menu. The ordered vector can end with this function because the menu copies the items.
EFI_STATUS BuildMenu(MenuSession &session) {
  UINT16 hidden = 0;
  const std::vector<PopupItem> ordered = OrderItems(gTextPopups.MenuItems, gTextPopups.MenuItemCount, &hidden);
  const MenuData data{session.TitleId, (UINT16)ordered.size(), ordered.data(), session.HelpId, &session.Control,
                      hidden};
  return kTextMenuMethods.InitializeWithItems(session.Menu, &data);
}

// The first match wins, so items that share an id resolve to the first of them. Without a match
// *index is left alone.
const PopupItem *FindCallerItem(EFI_STRING_ID id, UINT16 *index) {
  for (UINT16 i = 0; i < gTextPopups.MenuItemCount; ++i) {
    if (gTextPopups.MenuItems[i].StringId == id) {
      if (index != nullptr) *index = i;
      return &gTextPopups.MenuItems[i];
    }
  }
  return nullptr;
}

// Rebuilds the menu when the caller's list no longer matches it.
VOID RefreshItems(MenuSession &session) {
  TextMenu &menu = *session.Menu;
  bool changed = false;
  for (UINT16 i = 0; i < menu.ItemCount && !changed; ++i) {
    const PopupItem &mine = menu.Items[i];
    const PopupItem *theirs = FindCallerItem(mine.StringId, nullptr);
    changed = theirs == nullptr || theirs->State != mine.State || theirs->Routine != mine.Routine ||
              theirs->HotKeyScanCode != mine.HotKeyScanCode || theirs->HotKeyCharacter != mine.HotKeyCharacter ||
              theirs->HotKeyShiftState != mine.HotKeyShiftState;
  }
  if (!changed) return;
  // BuildMenu resets Selected to 0, so the position is remembered across it.
  const UINT16 selected = menu.Selected;
  if (EFI_ERROR(BuildMenu(session))) {
    menu.Done = 1;
    session.Result = EFI_OUT_OF_RESOURCES;
    return;
  }
  // Puts the saved picture back into the screen buffer, since the rebuilt menu may be smaller and
  // would leave parts of the old one showing.
  if (menu.SavedScreen != nullptr) {
    std::memcpy(gTextScreen.Screen->Attributes, menu.SavedScreen->Attributes, sizeof(menu.SavedScreen->Attributes));
    std::memcpy(gTextScreen.Screen->Characters, menu.SavedScreen->Characters, sizeof(menu.SavedScreen->Characters));
  }
  menu.Selected = selected < VisibleCount(menu) ? selected : 0;
  const PopupItem &now = menu.Items[menu.Selected];
  if (StateOf(now) == PopupItemState::Disabled) MoveDown(menu);
  // Visible items come first, so the item here is hidden just when no visible one is left. With no
  // routine to run either, the menu closes.
  if (IsHidden(now) && now.Routine == nullptr) menu.Done = 1;
}

VOID EFIAPI ItemChosen(VOID *Context, VOID *, VOID *Data) {
  auto &session = *static_cast<MenuSession *>(Context);
  if (Data == nullptr) return;
  TextMenu &menu = *session.Menu;
  const UINT16 index = *static_cast<UINT16 *>(Data);
  if (index >= menu.ItemCount) return;
  // A copy, because the routine or RefreshItems can lead to the menu's array being replaced while
  // the item is still needed.
  const PopupItem item = menu.Items[index];
  if (item.Routine != nullptr) item.Routine(item.Data, &menu, session.CallerIndex);
  RefreshItems(session);
  if (item.Routine == nullptr) {
    // Turns the menu's order into the caller's. For a caller list of A, hidden H, B, choosing B
    // arrives as menu index 1 and is reported as 2.
    FindCallerItem(item.StringId, session.CallerIndex);
    menu.Done = 1;
    session.Result = EFI_SUCCESS;
  }
}

EFI_STATUS RunMenu(MenuSession &session, TextInputSource *input) {
  TextMenu &menu = *session.Menu;
  const UINT16 visible = VisibleCount(menu);
  UINT16 start = *session.CallerIndex;
  // The caller's index is used if it names a normal item within the visible part. Otherwise the
  // first selectable item is taken, and without one the call ends before anything is drawn.
  if (start >= menu.ItemCount || StateOf(menu.Items[start]) != PopupItemState::Normal || start >= visible) {
    // ItemCount serves as the mark for nothing found, since no item has that index.
    start = menu.ItemCount;
    for (UINT16 i = 0; i < visible; ++i) {
      if (Selectable(menu.Items[i])) {
        start = i;
        break;
      }
    }
    if (start == menu.ItemCount) return EFI_UNSUPPORTED;
  }
  menu.Selected = start;
  kTextMenuMethods.Base.SetCallback(&menu, &session, ItemChosen, nullptr);
  bool exitItems = false;
  // When the list has exit-key items, those keys end the menu and escape by itself no longer does.
  // This is settled once, before the loop.
  for (UINT16 i = 0; i < menu.ItemCount; ++i) exitItems |= StateOf(menu.Items[i]) == PopupItemState::HiddenExitKey;
  MenuDraw(&menu);
  FlushScreenBuffer();
  while (!menu.Done) {
    input->Methods->ClearInput(input);
    MenuDraw(&menu);
    FlushScreenBuffer();
    if (EFI_ERROR(input->Methods->GetNextInput(input)) || input->Record.Kind != InputKind::Key) continue;
    // Done before the key is handled, so a routine that runs finds the highlighted item's index in
    // the caller's variable.
    FindCallerItem(menu.Items[menu.Selected].StringId, session.CallerIndex);
    const KeyRecord key = input->Record.Payload.Key;
    kTextMenuMethods.Base.HandleAction(&menu, &input->Record);
    // ItemChosen has already set the result. After a failed rebuild Items is NULL, so the loop
    // below must not run.
    if (menu.Done) break;
    for (UINT16 i = 0; i < menu.ItemCount && exitItems; ++i) {
      if (StateOf(menu.Items[i]) == PopupItemState::HiddenExitKey && HotKeyMatches(menu.Items[i], key)) {
        menu.Done = 1;
        session.Result = EFI_ABORTED;
      }
    }
    const EngineAction action = MapKey(key);
    if (action == EngineAction::Enter && !menu.Done) RefreshItems(session);
    if (action == EngineAction::Escape && !exitItems) {
      menu.Done = 1;
      session.Result = EFI_ABORTED;
    }
  }
  return session.Result;
}

}  // namespace

constexpr MenuMethodTable kTextMenuMethods = {
    {MenuCreate, MenuDestroy, ForwardTo<kTextPopupMethods>::Initialize, MenuDraw, MenuHandleAction,
     ForwardTo<kTextPopupMethods>::SetCallback, MenuSetFocus, ForwardTo<kTextPopupMethods>::SetPosition,
     ForwardTo<kTextPopupMethods>::SetDimensions, ForwardTo<kTextPopupMethods>::SetAttributes,
     ForwardTo<kTextPopupMethods>::GetHeight},
    MenuInitializeWithItems,
};

EFI_STATUS EFIAPI ShowTextPopupMenu(EFI_HII_HANDLE Package, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                    PopupItem *Items, UINT16 ItemCount, UINT16 *Index) {
  if (Items == nullptr || Index == nullptr || ItemCount == 0) return EFI_INVALID_PARAMETER;
  MenuSession session;
  session.Package = Package != nullptr ? Package : kOwnPackageList;
  session.TitleId = TitleId;
  session.HelpId = HelpId;
  session.Control = MakePopupControl(session.Package, Items);
  session.CallerIndex = Index;
  // Saved so that menus can nest: an item routine may open another menu, and the outer one needs
  // its own list back.
  PopupItem *outerItems = gTextPopups.MenuItems;
  const UINT16 outerCount = gTextPopups.MenuItemCount;
  gTextPopups.MenuItems = Items;
  gTextPopups.MenuItemCount = ItemCount;

  TextInputSource *input = nullptr;
  VOID *object = nullptr;
  EFI_STATUS status = CreateInputSource(&input);
  // From here on errors travel in status instead of returning early, so the cleanup and the
  // restoring of the outer list are reached on each path.
  if (!EFI_ERROR(status)) status = kTextMenuMethods.Base.Create(&object);
  session.Menu = static_cast<TextMenu *>(object);
  if (!EFI_ERROR(status)) status = BuildMenu(session);
  if (!EFI_ERROR(status)) status = RunMenu(session, input);
  if (object != nullptr) kTextMenuMethods.Base.Destroy(object, 1);
  DestroyInputSource(&input);
  // Destroy has put the old screen back in the buffer; marking the rows makes the flush send it
  // out.
  MarkAllRowsDirty();
  FlushScreenBuffer();
  gTextPopups.MenuItems = outerItems;
  gTextPopups.MenuItemCount = outerCount;
  return status;
}

}  // namespace vexo
