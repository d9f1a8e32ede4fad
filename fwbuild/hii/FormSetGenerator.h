// Generates large form sets for measuring the engine: a root form with a submenu per form, and
// forms of one-ofs, numerics and check boxes spread round-robin over several EFI varstores,
// every other question under a suppress-if or gray-out-if on the check box before it, each
// question with standard and manufacturing defaults.
#pragma once

#include <uefi/Ifr.h>

#include <string>
#include <vector>

namespace vexo::fwbuild {

struct GeneratedFormSetOptions {
  EFI_GUID formSetGuid{};
  EFI_GUID variableGuid{};  // of every varstore; the names tell them apart
  UINT32 questions = 1000;
  UINT32 questionsPerForm = 50;
  UINT16 variables = 4;
  EFI_VARSTORE_ID firstVarStoreId = 1;
  std::u16string variablePrefix = u"GenVar";  // varstores are named <prefix>0, <prefix>1, ...
};

struct GeneratedFormSet {
  std::vector<UINT8> formPackage;                  // header included
  std::vector<std::vector<UINT8>> stringPackages;  // en-US
  std::vector<std::u16string> variableNames;
  std::vector<UINT16> variableSizes;
  UINT32 forms = 0;       // not counting the root form
  UINT32 conditions = 0;  // questions under a suppress-if or gray-out-if
};

// Question ids run from 1 to options.questions; the root form's submenus follow them.
GeneratedFormSet GenerateFormSet(const GeneratedFormSetOptions &options);

}  // namespace vexo::fwbuild
