#include "engine/cache/CacheFormsServices.h"

#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"

namespace vexo {
namespace {

class CacheServices final : public FormsServices {
 public:
  EFI_STATUS ReadCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, VOID *Value) override {
    return vexo::ReadCachedValue(VariableIndex, Offset, Width, Value, FALSE);
  }
  EFI_STATUS WriteCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, const VOID *Value) override {
    return vexo::WriteCachedValue(VariableIndex, Offset, Width, Value);
  }
  bool GetString(UINT64 HiiHandle, EFI_STRING_ID Id, std::u16string *Text) override {
    CHAR16 *text = GetHiiString((EFI_HII_HANDLE)(UINTN)HiiHandle, Id, nullptr);
    if (text == nullptr) return false;
    *Text = text;
    FreeAndClear(&text);
    return true;
  }
  EFI_STRING_ID NewString(UINT64 HiiHandle, const std::u16string &Text) override {
    const EFI_STRING_ID id = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)HiiHandle, Text.c_str());
    return id == kNoStringId ? 0 : id;
  }
  // A fired check holds whether or not a box could show it: the save must not go on.
  bool ShowNoSubmitBox(UINT64, EFI_STRING_ID) override { return true; }
};

CacheServices gCacheServices;

}  // namespace

FormsServices *CacheFormsServices() { return &gCacheServices; }

}  // namespace vexo
