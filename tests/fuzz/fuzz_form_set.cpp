// Parses arbitrary bytes as a form package, then evaluates the state, options and value of
// every control it produced: the parser, the accessors and both evaluators must stay inside
// the package.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "FuzzFormPackage.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/FormSetParser.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace vexo;
  fuzz::FuzzFormsServices services;
  fuzz::ParseFuzzFormPackage(data, size, &services);

  fuzz::ForEachFuzzControl([](SetupControl *c) {
    (void)EvaluateControlState(c);
    QuestionOptions options;
    (void)GetQuestionOptions(c, &options);
    ActionVariableEntry *entry = nullptr;
    (void)GetConditionQuestionId(c, &entry);
    (void)GetControlValueWidth(c);
    IfrValue value;
    UINTN consumed = 0;
    (void)EvaluateExpression(c, &value, &consumed);
    (void)ReadQuestionValue(c->QuestionId, c->PageIndex, &value, c);
  });
  (void)CheckAllNoSubmit();
  ResetFormsState();
  return 0;
}
