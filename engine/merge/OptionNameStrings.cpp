/*
 * Supplies the string ids under which boot and driver options are shown, reusing one string per
 * list position. Both lookups go through CachedNameStringId(), which works on the caches in gMerge
 * that the option list builders bind to a package list.
 */
#include <string>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/OptionLists.h"

namespace vexo {
namespace {

// The cached id of the position, its text renewed when the name changed; a new string (cached)
// when there is none, settings changed, or the cached text can no longer be read.
EFI_STRING_ID CachedNameStringId(OptionNameCache &Cache, UINT64 PackageList, UINTN Position, UINTN Count,
                                 const CHAR16 *Name) {
  auto *list = (EFI_HII_HANDLE)(UINTN)PackageList;
  // A foreign package list gets an uncached string and leaves the cache alone, since binding it
  // anew would also require clearing its ids.
  if (PackageList != Cache.PackageList) return NewStringAllLanguages(list, Name);
  // Grows but does not shrink, so known ids survive a longer list.
  if (Cache.Ids.size() < Count) Cache.Ids.resize(Count, kNoCachedName);
  if (Position >= Cache.Ids.size()) return NewStringAllLanguages(list, Name);
  EFI_STRING_ID &id = Cache.Ids[Position];
  if (!gSettingsChanged && id != kNoCachedName) {
    CHAR16 *shown = GetHiiString(list, id, nullptr);
    // An empty text counts as unreadable and leads to a new string.
    const bool readable = shown != nullptr && shown[0] != 0;
    const bool same = readable && std::u16string(shown) == Name;
    FreeAndClear(&shown);
    if (same) return id;
    // Keeping the id lets opcodes that already refer to it show the new name.
    if (readable) return id = SetStringEveryLanguage(list, id, Name);
  }
  id = NewStringAllLanguages(list, Name);
  return id;
}

}  // namespace

EFI_STRING_ID GetBootOptionNameStringId(UINT64 PackageList, UINTN Position) {
  const std::vector<BootOptionRecord> &list = gBootOptions.Boot;
  if (Position >= list.size()) return kNoStringId;
  const CHAR16 *name = GetBootOptionName(&list[Position]);
  return CachedNameStringId(gMerge.BootNames, PackageList, Position, list.size(), name ? name : u"");
}

EFI_STRING_ID GetDriverOptionNameStringId(UINT64 PackageList, UINTN Position) {
  const std::vector<BootOptionRecord> &list = gBootOptions.Driver;
  if (Position >= list.size()) return kNoStringId;
  return CachedNameStringId(gMerge.DriverNames, PackageList, Position, list.size(),
                            list[Position].Description.c_str());
}

}  // namespace vexo
