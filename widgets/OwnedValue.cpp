// Freeing the value record an item owns, by its display format.
#include "toolkit/nodes/OwnedValue.h"

#include "engine/core/Memory.h"
#include "widgets/OptionList.h"
#include "widgets/ValueKinds.h"

namespace vexo::toolkit {

VOID FreeOwnedValue(UINT32 DisplayFormat, VOID *Record) {
  if (Record == nullptr) return;
  switch (DisplayFormat) {
    case widgets::kFormatText:
    case widgets::kFormatSignedWord: FreeAndClear(&Record); return;
    case widgets::kFormatOptionList: {
      // The record owns its entries' texts and its display value: every builder copies them.
      auto *list = static_cast<widgets::OptionList *>(Record);
      if (list->Count != 0 && list->Entries != nullptr) {
        for (UINT8 i = 0; i < list->Count; ++i) FreeAndClear(&list->Entries[i].Value);
      }
      FreeAndClear(&list->Entries);
      FreeAndClear(&list->DisplayValue);
      FreeAndClear(&list);
      return;
    }
    default: return;  // the record owns nothing this routine frees
  }
}

}  // namespace vexo::toolkit
