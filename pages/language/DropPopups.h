// The language and lighting popups under the tool bars' buttons: each is rebuilt and shown at
// every opening; its list routine hands the list its rows and takes the row the user picks.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "pages/savechanges/ListTexts.h"
#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// A popup's page and the texts its list was last filled with.
struct DropPopupState {
  StaticPage Page;
  ListTexts Items;
};

VOID BuildLanguagePage();
VOID BuildLedPage();
VOID ReleaseDropPopups();
toolkit::LayoutNode *LanguagePopupRoot();
toolkit::LayoutNode *LedPopupRoot();

// Position all ones: the rows and the selection; any other: the row chosen.
EFI_STATUS LanguageListCallback(toolkit::NodeDescriptor *Descriptor, VOID *Position);
EFI_STATUS LedListCallback(toolkit::NodeDescriptor *Descriptor, VOID *Position);

// The popup's root view placed 3 pixels below the button's view, left-aligned with it.
VOID PlaceDropPopupUnder(toolkit::LayoutNode *Popup, toolkit::LayoutNode *Button);

}  // namespace vexo::pages
