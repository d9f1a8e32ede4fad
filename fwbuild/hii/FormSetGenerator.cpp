/*
 * Builds a synthetic form set of any size in passes whose order matters. It first packs the
 * questions into the varstores to learn their sizes, then writes the stores, a root form of
 * submenu links and the forms themselves. Strings are registered as the opcodes that use them are
 * written, so both packages are taken only at the end. Everything about a question follows from
 * its index, so equal options give an equal layout.
 */
#include "fwbuild/hii/FormSetGenerator.h"

#include <algorithm>

#include "engine/forms/SetupDataFormat.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "lib/Utf16.h"

namespace vexo::fwbuild {
namespace {

constexpr EFI_FORM_ID kRootFormId = 1;
constexpr UINT32 kVariableAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

enum class Kind { OneOf, Numeric, CheckBox };

// Kinds repeat with period 3 and conditions with period 4, so every mix of kind and condition
// appears; a question's condition tests the check box nearest before it.
Kind KindOf(UINT32 index) { return index % 3 == 0 ? Kind::OneOf : index % 3 == 1 ? Kind::Numeric : Kind::CheckBox; }
// Must match the storage size given to each opcode below, or the packed offsets would overlap or
// leave gaps.
UINT16 WidthOf(Kind kind) { return kind == Kind::Numeric ? 2 : 1; }

// An empty prefix gives just the digits, as the varstore names need: "GenVar" and 0 make GenVar0.
std::u16string Text(const char *prefix, UINT32 n) { return Utf8ToUtf16(std::string(prefix) + std::to_string(n)); }

}  // namespace

GeneratedFormSet GenerateFormSet(const GeneratedFormSetOptions &options) {
  GeneratedFormSet out;
  // At least one store and one question per form, since both are used as divisors.
  const UINT16 variables = std::max<UINT16>(options.variables, 1);
  const UINT32 perForm = std::max<UINT32>(options.questionsPerForm, 1);
  // Rounds up: 120 questions at 50 per form give 3 forms, the last with 20. No questions give no
  // forms, just an empty root.
  out.forms = (options.questions + perForm - 1) / perForm;

  // Offsets first: each varstore is declared with its final size.
  std::vector<UINT16> offsets(options.questions);
  out.variableSizes.assign(variables, 0);
  for (UINT32 i = 0; i < options.questions; ++i) {
    // Packed without alignment. With 4 variables, questions 0, 4 and 8 share store 0 as one-of,
    // numeric and check box, at offsets 0, 1 and 3, for a size of 4.
    UINT16 &size = out.variableSizes[i % variables];
    offsets[i] = size;
    size = (UINT16)(size + WidthOf(KindOf(i)));
  }

  StringPackageBuilder strings({"en-US"});
  const EFI_STRING_ID title = strings.Add(u"Generated Setup");
  const EFI_STRING_ID help = strings.Add(u"Generated form set");
  const EFI_STRING_ID options3[3] = {strings.Add(u"Disabled"), strings.Add(u"Enabled"), strings.Add(u"Auto")};

  IfrBuilder ifr;
  ifr.FormSet(options.formSetGuid, title, help);
  ifr.DefaultStore(strings.Add(u"Standard Defaults"), EFI_HII_DEFAULT_CLASS_STANDARD);
  // The manufacturing store under the id the engine reads its manufacturing defaults from.
  ifr.DefaultStore(strings.Add(u"Manufacturing Defaults"), kManufacturingDefaultStoreId);
  for (UINT16 v = 0; v < variables; ++v) {
    out.variableNames.push_back(options.variablePrefix + Text("", v));
    // A store that received no questions is declared with 1 byte, while variableSizes still
    // reports 0 for it.
    ifr.VarStoreEfi(options.variableGuid, (EFI_VARSTORE_ID)(options.firstVarStoreId + v), kVariableAttributes,
                    std::max<UINT16>(out.variableSizes[v], 1), Utf16ToUtf8(out.variableNames.back()));
  }

  ifr.Form(kRootFormId, title);
  for (UINT32 f = 0; f < out.forms; ++f) {
    QuestionInfo ref;
    ref.prompt = strings.Add(Text("Group ", f + 1));
    ref.help = help;
    // Numbered after the last question: with 1000 questions the links take ids from 1001. Ids are
    // 16 bits wide, so questions plus forms must fit in that range.
    ref.questionId = (EFI_QUESTION_ID)(options.questions + 1 + f);
    ifr.Ref(ref, (EFI_FORM_ID)(kRootFormId + 1 + f));
  }
  ifr.End();

  // Kept across forms, so the first questions of a form can test a check box on the form before.
  EFI_QUESTION_ID lastCheckBox = 0;
  for (UINT32 f = 0; f < out.forms; ++f) {
    ifr.Form((EFI_FORM_ID)(kRootFormId + 1 + f), strings.Add(Text("Group ", f + 1)));
    for (UINT32 i = f * perForm; i < std::min(options.questions, (f + 1) * perForm); ++i) {
      const Kind kind = KindOf(i);
      QuestionInfo q;
      q.questionId = (EFI_QUESTION_ID)(i + 1);
      q.prompt = strings.Add(Text("Setting ", i + 1));
      q.help = strings.Add(Text("Help for setting ", i + 1));
      q.varStoreId = (EFI_VARSTORE_ID)(options.firstVarStoreId + i % variables);
      q.varOffset = offsets[i];

      // Odd indexes only, and none before the first check box at index 2. Index 1 is therefore
      // free, 3 is grayed out, 5 suppressed, 7 grayed out.
      const bool conditioned = lastCheckBox != 0 && i % 2 == 1;
      if (conditioned) {
        (i % 4 == 1 ? ifr.SuppressIf() : ifr.GrayOutIf()).EqIdVal(lastCheckBox, 1);
        ++out.conditions;
      }
      EFI_IFR_TYPE_VALUE standard{}, manufacturing{};
      switch (kind) {
        case Kind::OneOf:
          ifr.OneOf(q, EFI_IFR_NUMERIC_SIZE_1);
          for (UINT8 o = 0; o < 3; ++o) {
            // The standard default is Enabled (1) and the manufacturing default Auto (2).
            const UINT8 flags = o == 1 ? EFI_IFR_OPTION_DEFAULT : o == 2 ? EFI_IFR_OPTION_DEFAULT_MFG : 0;
            ifr.OneOfOption(options3[o], flags, EFI_IFR_TYPE_NUM_SIZE_8, o);
          }
          ifr.End();
          break;
        case Kind::Numeric:
          // The two defaults always differ and stay within the 0 to 1000 range: index 199 gives 99
          // and 100.
          standard.u16 = (UINT16)(i % 100);
          manufacturing.u16 = (UINT16)(i % 100 + 1);
          ifr.Numeric(q, EFI_IFR_NUMERIC_SIZE_2, 0, 1000, 1, Scope::Open)
              .Default(EFI_HII_DEFAULT_CLASS_STANDARD, EFI_IFR_TYPE_NUM_SIZE_16, standard)
              .Default(kManufacturingDefaultStoreId, EFI_IFR_TYPE_NUM_SIZE_16, manufacturing)
              .End();
          break;
        case Kind::CheckBox:
          // Sets one flag per box: index 2 the manufacturing one, index 5 the standard one.
          ifr.CheckBox(q, i % 2 ? EFI_IFR_CHECKBOX_DEFAULT : EFI_IFR_CHECKBOX_DEFAULT_MFG);
          // Updated after the condition was written, so a check box under a condition tests its
          // predecessor, never itself.
          lastCheckBox = q.questionId;
          break;
      }
      // The question has closed any scope of its own by now, so this closes the condition.
      if (conditioned) ifr.End();
    }
    ifr.End();
  }
  ifr.End();
  out.formPackage = ifr.FormPackage();
  out.stringPackages = strings.Packages();
  return out;
}

}  // namespace vexo::fwbuild
