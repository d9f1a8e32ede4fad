/*
 * Keeps a growable array of owned strings and lends it to a list node. Appending copies the text,
 * freeing returns the struct to its empty state so it can be filled again, and SetListData passes
 * on only the address and the count.
 */
#include "pages/savechanges/ListTexts.h"

#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "toolkit/nodes/StaticItemData.h"

namespace vexo::pages {

VOID FreeListTexts(ListTexts *Texts) {
  if (Texts == nullptr) return;
  for (UINTN i = 0; Texts->Items != nullptr && i < Texts->Count; ++i) FreeAndClear(&Texts->Items[i]);
  FreeAndClear(&Texts->Items);
  Texts->Count = 0;
}

EFI_STATUS AppendListText(ListTexts *Texts, const CHAR16 *Text) {
  // The list's count is 16-bit.
  if (Texts == nullptr || Text == nullptr || Texts->Count >= 0xFFFF) return EFI_INVALID_PARAMETER;
  CHAR16 *copy = DuplicateWideString(Text);
  if (copy == nullptr) return EFI_OUT_OF_RESOURCES;
  const UINTN size = Texts->Count * sizeof(CHAR16 *);
  auto *grown = static_cast<CHAR16 **>(ReallocateCopy(Texts->Items, size, size + sizeof(CHAR16 *)));
  // Items and Count change only after both allocations succeed, so a failure keeps the earlier
  // texts listed.
  if (grown == nullptr) {
    FreeAndClear(&copy);
    return EFI_OUT_OF_RESOURCES;
  }
  grown[Texts->Count++] = copy;
  Texts->Items = grown;
  return EFI_SUCCESS;
}

VOID SetListData(toolkit::NodeDescriptor *Descriptor, const ListTexts &Texts) {
  toolkit::StaticListData *list = toolkit::StaticListOf(Descriptor);
  if (list == nullptr) return;
  // The node borrows the array: after a later append or free this must be called again.
  list->Items = (UINT64)(UINTN)Texts.Items;
  list->Count = (UINT16)Texts.Count;
  list->Selected = 0;
}

}  // namespace vexo::pages
