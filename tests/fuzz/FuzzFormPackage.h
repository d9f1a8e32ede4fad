// The forms-model fuzz targets' input: arbitrary bytes as the form package of package list 1,
// parsed into the engine's run-time tables over test services that answer every read.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/forms/FormSetParser.h"
#include "engine/forms/FormsState.h"

namespace vexo::fuzz {

class FuzzFormsServices : public vexo::FormsServices {
 public:
  EFI_STATUS ReadCachedValue(UINT32, UINT32, UINT32 Width, VOID *Value) override {
    std::memset(Value, 1, Width);
    return EFI_SUCCESS;
  }
  EFI_STATUS WriteCachedValue(UINT32, UINT32, UINT32, const VOID *) override { return EFI_SUCCESS; }
  bool GetString(UINT64, EFI_STRING_ID Id, std::u16string *Text) override {
    if (Id == 0 || Id > 40) return false;
    *Text = std::u16string(Id % 7, u'a' + Id % 26);
    return true;
  }
  EFI_STRING_ID NewString(UINT64, const std::u16string &) override { return 1 + (next_++ % 40); }

 private:
  UINT32 next_ = 0;
};

// Resets the forms state and parses the input. An odd first byte puts the rest under a
// setup-class FORM_SET, so the fuzzer reaches forms.
inline void ParseFuzzFormPackage(const uint8_t *data, size_t size, FuzzFormsServices *services) {
  ResetFormsState();
  gForms.Services = services;
  HiiHandleRecord record;
  record.FormPackage.resize(4);
  if (size > 0 && (data[0] & 1)) {
    const UINT8 formSet[] = {EFI_IFR_FORM_SET_OP, 0x80 | 39};
    record.FormPackage.insert(record.FormPackage.end(), formSet, formSet + 2);
    record.FormPackage.resize(record.FormPackage.size() + 21, 0);
    record.FormPackage.back() = 1;  // one class GUID
    const UINT8 *g = (const UINT8 *)&EFI_HII_PLATFORM_SETUP_FORMSET_GUID;
    record.FormPackage.insert(record.FormPackage.end(), g, g + 16);
    ++data, --size;
  }
  record.FormPackage.insert(record.FormPackage.end(), data, data + size);
  SetHiiPackageHeader(record.FormPackage.data(), (UINT32)record.FormPackage.size(), EFI_HII_PACKAGE_FORMS);
  record.HiiHandle = 1;
  gForms.HiiHandles.push_back(std::move(record));
  ParseFormSet(gForms.HiiHandles.back());
  JoinBuilderTables();
}

// Every control of every page of the parsed tables, in page order.
template <class Visit>
void ForEachFuzzControl(Visit visit) {
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    for (UINT32 j = 0; page && j < page->ControlCount; ++j) {
      if (SetupControl *c = ControlAt(gForms.Tables, page, j)) visit(c);
    }
  }
}

}  // namespace vexo::fuzz
