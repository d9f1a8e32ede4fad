// Board-level helpers over the IFR builder: questions bound to a SetupField with their two
// defaults, option lists, submenus and texts. The question id of every question is its prompt
// string id, so the ids the front end names for prompts name the questions as well.
#pragma once

#include <functional>

#include <initializer_list>

#include "board/data/SetupFields.h"
#include "board/forms/FormStrings.h"
#include "fwbuild/hii/IfrBuilder.h"

namespace vexo::board {

struct Option {
  FormStr text;
  UINT64 value;
};

// A question's prompt and help text and its question id: the prompt's id, unless the same
// prompt stands on several questions (as on each fan's block) and the board numbers them.
struct Prompt {
  Prompt(FormStr prompt) : text(prompt), help(kStrEmpty), id(prompt) {}
  Prompt(FormStr prompt, FormStr helpText, EFI_QUESTION_ID questionId)
      : text(prompt), help(helpText), id(questionId) {}
  FormStr text;
  FormStr help;
  EFI_QUESTION_ID id;
};

class FormWriter {
 public:
  explicit FormWriter(fwbuild::IfrBuilder &ifr) : ifr_(ifr) {}

  fwbuild::IfrBuilder &Ifr() { return ifr_; }

  // Inside writes what goes in the question's scope after its defaults (inconsistent-if and
  // no-submit-if checks, a refresh interval).
  using Inside = std::function<void(fwbuild::IfrBuilder &)>;
  void OneOf(const SetupField &field, const Prompt &prompt, std::initializer_list<Option> options, UINT8 flags = 0,
             const Inside &inside = {});
  void CheckBox(const SetupField &field, const Prompt &prompt, UINT8 flags = 0);
  void Numeric(const SetupField &field, const Prompt &prompt, UINT64 min, UINT64 max, UINT64 step, UINT8 flags = 0,
               const Inside &inside = {});
  void Submenu(FormStr prompt, UINT16 formId);
  void Text(FormStr prompt, FormStr value = kStrEmpty);
  void Subtitle(FormStr prompt);
  // Common pairs.
  void EnabledDisabled(const SetupField &field, FormStr prompt) {
    OneOf(field, prompt, {{kStrDisabled, 0}, {kStrEnabled, 1}});
  }

  fwbuild::QuestionInfo Question(const SetupField &field, const Prompt &prompt, UINT8 flags = 0) const;

 private:
  void Defaults(const SetupField &field, UINT8 type);

  fwbuild::IfrBuilder &ifr_;
};

// IFR value type of a field width.
UINT8 NumericType(UINT8 width);

// One builder per form group; each appends its forms to the form set being written.
void WriteRootForms(FormWriter &w);
void WriteMainForm(FormWriter &w);
void WriteTweakerForms(FormWriter &w);
void WriteAdvancedForms(FormWriter &w);
void WriteMonitorForm(FormWriter &w);
void WriteBootForms(FormWriter &w);
void WriteSecurityForm(FormWriter &w);
void WriteExitForm(FormWriter &w);

}  // namespace vexo::board
