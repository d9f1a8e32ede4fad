/*
 * Answers questions about a control by reading the IFR opcodes its record points at: strings,
 * limits, widths, options, conditions and the stored date or time. Field reads are bounded by the
 * opcode's length and the end of the package or copy that holds it, and a field that does not fit
 * yields a default. Lookups across controls, pages and variables go through the working tables, so
 * those must have been joined or loaded first. Option lists can be moved into pool copies, which
 * are registered in the engine state so that the same bounded reads work on them.
 */
#include "engine/forms/IfrAccessors.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DisplayWidth.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/IfrWalk.h"
#include "engine/forms/NameValueStores.h"

namespace vexo {
namespace {

// The result is a size code from 0 to 3, meaning 1, 2, 4 or 8 bytes; the offset tables below are
// indexed by it without a further check.
UINT8 NumericSize(const UINT8 *Op) { return QuestionFieldOr<UINT8>(Op, 13, 0) & EFI_IFR_NUMERIC_SIZE; }

// Narrow values are zero-extended, so a signed 8-bit -1 comes back as 255 and the caller must
// restore the sign.
UINT64 ReadSized(const UINT8 *Op, UINTN Offset, UINT8 Size) {
  switch (Size) {
    case 0: return QuestionFieldOr<UINT8>(Op, Offset, 0);
    case 1: return QuestionFieldOr<UINT16>(Op, Offset, 0);
    case 2: return QuestionFieldOr<UINT32>(Op, Offset, 0);
    default: return QuestionFieldOr<UINT64>(Op, Offset, 0);
  }
}

bool IsOptionQuestion(UINT8 Op) { return Op == EFI_IFR_ONE_OF_OP || Op == EFI_IFR_ORDERED_LIST_OP; }

}  // namespace

EFI_STRING_ID GetQuestionPromptId(const UINT8 *Op) {
  if (Op == nullptr || !IsQuestionOpcode(IfrOpCode(Op))) return 0;
  return QuestionFieldOr<UINT16>(Op, 2, 0);
}

// A text statement is no question but keeps its help id at the same offset, so it is admitted
// here.
EFI_STRING_ID GetQuestionHelpId(const UINT8 *Op) {
  if (Op == nullptr || !(IsQuestionOpcode(IfrOpCode(Op)) || IfrOpCode(Op) == EFI_IFR_TEXT_OP)) return 0;
  return QuestionFieldOr<UINT16>(Op, 4, 0);
}

// The title's offset depends on what precedes it: a form id in a form, nothing in a subtitle, a
// 16-byte GUID in a form set.
EFI_STRING_ID GetTitleStringId(const UINT8 *Op) {
  if (Op == nullptr) return 0;
  switch (IfrOpCode(Op)) {
    case EFI_IFR_FORM_OP: return QuestionFieldOr<UINT16>(Op, 4, 0);
    case EFI_IFR_SUBTITLE_OP: return QuestionFieldOr<UINT16>(Op, 2, 0);
    case EFI_IFR_FORM_SET_OP: return QuestionFieldOr<UINT16>(Op, 18, 0);
    default: return 0;
  }
}

// Numeric limits begin at byte 14 in the question's own width; for passwords and strings the
// result is the shortest length in characters.
UINT64 GetQuestionMinimum(const UINT8 *Op) {
  if (Op == nullptr) return 0;
  switch (IfrOpCode(Op)) {
    case EFI_IFR_NUMERIC_OP: return ReadSized(Op, 14, NumericSize(Op));
    case EFI_IFR_PASSWORD_OP: return QuestionFieldOr<UINT16>(Op, 13, 0);
    case EFI_IFR_STRING_OP: return QuestionFieldOr<UINT8>(Op, 13, 0);
    default: return 0;
  }
}

UINT64 GetQuestionMaximum(const UINT8 *Op) {
  // The maximum follows the minimum at 14 by one value width: 14 + 1, 14 + 2, 14 + 4 and 14 + 8.
  static constexpr UINTN kMaxAt[4] = {15, 16, 18, 22};
  if (Op == nullptr) return 0;
  switch (IfrOpCode(Op)) {
    case EFI_IFR_NUMERIC_OP: return ReadSized(Op, kMaxAt[NumericSize(Op)], NumericSize(Op));
    case EFI_IFR_PASSWORD_OP: return QuestionFieldOr<UINT16>(Op, 15, 0);
    case EFI_IFR_STRING_OP: return QuestionFieldOr<UINT8>(Op, 14, 0);
    default: return 0;
  }
}

UINT64 GetQuestionStep(const UINT8 *Op) {
  // The step lies two value widths behind the minimum, so a 4-byte numeric has it at 14 + 8 = 22.
  static constexpr UINTN kStepAt[4] = {16, 18, 22, 30};
  if (Op == nullptr || IfrOpCode(Op) != EFI_IFR_NUMERIC_OP) return 0;
  return ReadSized(Op, kStepAt[NumericSize(Op)], NumericSize(Op));
}

// Gives bytes of storage. String and password maxima count CHAR16 characters, so a limit of 20
// gives 40 bytes. An ordered list yields 0 here because its width depends on its options;
// GetQuestionStorageWidth handles it.
UINTN GetQuestionWidth(const UINT8 *Op) {
  if (Op == nullptr) return 0;
  switch (IfrOpCode(Op)) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP: return (UINTN)1 << NumericSize(Op);
    case EFI_IFR_CHECKBOX_OP: return 1;
    case EFI_IFR_PASSWORD_OP: return (UINTN)QuestionFieldOr<UINT16>(Op, 15, 0) * 2;
    case EFI_IFR_STRING_OP: return (UINTN)QuestionFieldOr<UINT8>(Op, 14, 0) * 2;
    case EFI_IFR_DATE_OP: return sizeof(EFI_HII_DATE);
    case EFI_IFR_TIME_OP: return sizeof(EFI_HII_TIME);
    default: return 0;
  }
}

// Questions kept in name/value stores have no byte offset and yield 0, the same result as a real
// offset of 0 or an opcode that is no question.
UINT16 GetQuestionOffset(const UINT8 *Op, UINT64 HiiHandle, const NameValueStores *Stores) {
  if (Op == nullptr || !IsQuestionOpcode(IfrOpCode(Op))) return 0;
  // The varstore id and the offset behind it, as QuestionFieldOr bounds them (the opcode's
  // length and its package's end), with the package found once.
  const UINT8 *limit = FindOpcodeLimit(Op);
  const UINTN room = limit != nullptr ? std::min<UINTN>(IfrOpLength(Op), (UINTN)(limit - Op)) : IfrOpLength(Op);
  UINT16 varStoreId = 0, offset = 0;
  // The id fills bytes 8 and 9 and the offset bytes 10 and 11, so each needs the room up to its
  // own end; a short opcode leaves zero.
  if (room >= 10) std::memcpy(&varStoreId, Op + 8, sizeof(varStoreId));
  if (room >= 12) std::memcpy(&offset, Op + 10, sizeof(offset));
  // A caller that passes Stores has the lookup answered there, which avoids scanning the variable
  // list for each question.
  if (Stores != nullptr) return Stores->Holds(HiiHandle, varStoreId) ? 0 : offset;
  const UINT32 count = VariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    const SetupVariable *v = VariableAt(gForms.Tables, i);
    if (v && IsNameValueVariable(*v) && v->HiiHandle == HiiHandle && v->VarStoreId == varStoreId) return 0;
  }
  return offset;
}

// Control must not be null. An ordered list takes its element width from its first option and
// multiplies it by the container count at byte 13: 16-bit options in 8 containers occupy 16 bytes.
UINTN GetQuestionStorageWidth(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  if (Control->ControlType == (UINT16)ControlType::OrderedList) {
    UINT8 type = 0;
    UINTN element = 0;
    GetOptionValueType(Control, &type, &element);
    return element * QuestionFieldOr<UINT8>(op, 13, 0);
  }
  return GetQuestionWidth(op);
}

// Unlike GetQuestionStorageWidth, this gives an ordered list's container count without the element
// width, so the two differ once elements are wider than a byte.
UINTN GetControlValueWidth(const SetupControl *Control) {
  if (Control == nullptr) return 0;
  const UINT8 *op = QuestionOpcodeOf(Control);
  switch ((ControlType)Control->ControlType) {
    case ControlType::Text: return 2;
    case ControlType::Date: return 4;
    case ControlType::Time: return 3;
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::BoardCheckBox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::String: return GetQuestionWidth(op);
    case ControlType::OrderedList: return op ? QuestionFieldOr<UINT8>(op, 13, 0) : 0;
    default: return 0;
  }
}

// Strings and Values are filled in parallel: entry i of one belongs to entry i of the other. A
// control that is neither a check box nor an option question succeeds with both empty.
EFI_STATUS GetQuestionOptions(const SetupControl *Control, QuestionOptions *Options) {
  if (Control == nullptr || Options == nullptr) return EFI_INVALID_PARAMETER;
  *Options = {};
  const ControlType type = (ControlType)Control->ControlType;
  const UINT8 *question = QuestionOpcodeOf(Control);
  if (type == ControlType::CheckBox || type == ControlType::BoardCheckBox) {
    Options->Strings = {kDisabledStringId, kEnabledStringId};
    Options->Values = {0, 1};
  } else if (question != nullptr && IsOptionQuestion(IfrOpCode(question))) {
    Options->PackageList = Control->HiiHandle;
    const UINT8 *end = FindOpcodeLimit(question);
    // The outermost SUPPRESS_IF open inside the question's scope governs the options within.
    const UINT8 *suppress = nullptr;
    UINTN suppressDepth = 0;  // depth of the SUPPRESS_IF itself: its scope closes before the next opcode at it
    IfrWalkScope(question, end, [&](const UINT8 *p, UINTN depth) {
      // This test must precede the option branch; otherwise an option that directly follows a
      // closed SUPPRESS_IF would still be judged by it.
      if (suppress != nullptr && depth <= suppressDepth) suppress = nullptr;
      const UINT8 op = IfrOpCode(p);
      if (op == EFI_IFR_ONE_OF_OPTION_OP) {
        bool hidden = false;
        if (suppress != nullptr) {
          // The condition evaluator works on controls, so a temporary one is built with the
          // SUPPRESS_IF as its chain and the option as its question opcode. Page and handle are
          // carried over from the real control.
          SetupControl probe{};
          probe.HiiHandle = Control->HiiHandle;
          probe.PageIndex = Control->PageIndex;
          probe.QuestionId = Control->QuestionId;
          probe.ConditionChain = (UINT64)(UINTN)suppress;
          probe.QuestionOpcode = (UINT64)(UINTN)p;
          hidden = EvaluateControlState(&probe) == ControlState::Hidden;
        }
        const UINT8 valueType = IfrFieldOr<UINT8>(p, 5, 0);
        UINT64 value = 0;
        // Values wider than 8 bytes, or ones that would run past the opcode, leave 0. Narrower
        // ones fill the low bytes: 34 12 becomes 0x1234.
        const UINTN size = IfrTypeValueSize(valueType) <= 8 ? IfrTypeValueSize(valueType) : 0;
        if (size > 0 && 6 + size <= IfrOpLength(p)) std::memcpy(&value, p + 6, size);
        // A hidden option is left out of both lists, so an index into them is not the option's
        // position in the IFR.
        if (!hidden) {
          Options->Strings.push_back(IfrFieldOr<UINT16>(p, 2, 0));
          Options->Values.push_back(value);
        }
      }
      // Only a SUPPRESS_IF met while none is open is recorded; nested ones lie within its scope
      // and do not replace it.
      if (op == EFI_IFR_SUPPRESS_IF_OP && suppress == nullptr && IfrOpScope(p)) {
        suppress = p;
        suppressDepth = depth;
      }
      return false;
    });
  }
  // This applies to check boxes as well, which is why it stands outside the branches above. Byte
  // 12 holds the question flags.
  if (question != nullptr && IsQuestionOpcode(IfrOpCode(question)) &&
      (QuestionFieldOr<UINT8>(question, 12, 0) & EFI_IFR_FLAG_CALLBACK)) {
    Options->HasCallback = true;
    Options->QuestionId = Control->QuestionId;
  }
  return EFI_SUCCESS;
}

// The first option decides for the whole question. Type is the size code, so 16-bit options give 1
// and 2 bytes; other types, or no option at all, keep 0 and 1 byte.
VOID GetOptionValueType(const SetupControl *Control, UINT8 *Type, UINTN *Width) {
  *Type = 0;
  *Width = 1;
  const UINT8 *question = Control ? QuestionOpcodeOf(Control) : nullptr;
  IfrWalkScope(question, FindOpcodeLimit(question), [&](const UINT8 *p, UINTN) {
    if (IfrOpCode(p) != EFI_IFR_ONE_OF_OPTION_OP) return false;
    switch (IfrFieldOr<UINT8>(p, 5, 0)) {
      case EFI_IFR_TYPE_NUM_SIZE_16: *Type = 1, *Width = 2; break;
      case EFI_IFR_TYPE_NUM_SIZE_32: *Type = 2, *Width = 4; break;
      case EFI_IFR_TYPE_NUM_SIZE_64: *Type = 3, *Width = 8; break;
      default: break;
    }
    // Returning true ends the walk at the first option, whether or not its type changed the
    // defaults.
    return true;
  });
}

// Returns the 16-bit value that the first EQ_ID_VAL of the innermost SUPPRESS_IF around Op
// compares with, or -1 when there is none. Chain must be a SUPPRESS_IF that lies before Op.
INTN FindSuppressQuestionId(const UINT8 *Chain, const UINT8 *Op, const UINT8 *End) {
  if (Chain == nullptr || Op == nullptr || Chain >= Op || !IfrOpcodeFits(Chain, End) ||
      IfrOpCode(Chain) != EFI_IFR_SUPPRESS_IF_OP) {
    return -1;
  }
  // The innermost SUPPRESS_IF open at Op.
  std::vector<const UINT8 *> open;
  // Two stacks are kept: scopes records every open opcode so that each END is matched with its
  // opener, and open holds just the SUPPRESS_IFs among them.
  std::vector<UINT8> scopes;
  for (const UINT8 *p = Chain; p < Op && IfrOpcodeFits(p, End); p = IfrNext(p)) {
    const UINT8 op = IfrOpCode(p);
    if (op == EFI_IFR_END_OP) {
      if (scopes.empty()) return -1;
      if (scopes.back() == EFI_IFR_SUPPRESS_IF_OP) open.pop_back();
      scopes.pop_back();
      // An empty stack means the scope of Chain itself closed before Op, so Op is not governed by
      // it.
      if (scopes.empty()) return -1;
      continue;
    }
    if (IfrOpScope(p)) {
      scopes.push_back(op);
      if (op == EFI_IFR_SUPPRESS_IF_OP) open.push_back(p);
    }
  }
  if (open.empty()) return -1;
  INTN value = -1;
  IfrWalkScope(open.back(), End, [&](const UINT8 *p, UINTN) {
    // Stops at Op, since a test found from there on belongs to the question or its successors and
    // not to the condition around it.
    if (p >= Op) return true;
    if (IfrOpCode(p) != EFI_IFR_EQ_ID_VAL_OP) return false;
    value = IfrFieldOr<UINT16>(p, 4, 0);
    return true;
  });
  return value;
}

// Searches the page at PageIndex first, then the other pages of the same package list, as question
// ids of different package lists may coincide. FoundPage is optional and stays unwritten when
// nothing is found.
SetupControl *FindQuestionControl(EFI_QUESTION_ID QuestionId, UINTN PageIndex, UINTN *FoundPage) {
  const EngineTables &t = gForms.Tables;
  auto search = [&](const SetupPage *page) -> SetupControl * {
    for (UINT32 j = 0; page && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(t, page, j);
      // The zero check on the opcode pointer must come before the next line, which reads through
      // it.
      if (c == nullptr || c->QuestionId != QuestionId || c->QuestionOpcode == 0) continue;
      if (IsQuestionOpcode(IfrOpCode(QuestionOpcodeOf(c)))) return c;
    }
    return nullptr;
  };
  const SetupPage *home = PageAt(t, PageIndex);
  if (home == nullptr) return nullptr;
  if (SetupControl *c = search(home)) {
    if (FoundPage) *FoundPage = PageIndex;
    return c;
  }
  const UINT32 pages = PageCount(t);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(t, i);
    if (i == PageIndex || page == nullptr || page->HiiHandle != home->HiiHandle) continue;
    if (SetupControl *c = search(page)) {
      if (FoundPage) *FoundPage = i;
      return c;
    }
  }
  return nullptr;
}

namespace {

// The first EQ_ID_VAL or EQ_ID_VAL_LIST of a SUPPRESS_IF or GRAY_OUT_IF (after an optional NOT
// when Strict), or nullptr.
const UINT8 *FirstConditionTest(const UINT8 *Cond, const UINT8 *End, bool Strict) {
  if (!IfrOpcodeFits(Cond, End)) return nullptr;
  const UINT8 op = IfrOpCode(Cond);
  if (op != EFI_IFR_SUPPRESS_IF_OP && op != EFI_IFR_GRAY_OUT_IF_OP) return nullptr;
  const UINT8 *p = IfrNext(Cond);
  // Strict accepts a test only as the first opcode of the condition, bar one NOT. A condition that
  // opens with anything else gives nullptr even if a test follows, while the loose form takes the
  // first test anywhere in the scope.
  if (Strict) {
    if (IfrOpcodeFits(p, End) && IfrOpCode(p) == EFI_IFR_NOT_OP) p = IfrNext(p);
    if (!IfrOpcodeFits(p, End)) return nullptr;
    return (IfrOpCode(p) == EFI_IFR_EQ_ID_VAL_OP || IfrOpCode(p) == EFI_IFR_EQ_ID_VAL_LIST_OP) ? p : nullptr;
  }
  const UINT8 *test = nullptr;
  IfrWalkScope(Cond, End, [&](const UINT8 *q, UINTN) {
    const UINT8 o = IfrOpCode(q);
    if (o == EFI_IFR_EQ_ID_VAL_OP || o == EFI_IFR_EQ_ID_VAL_LIST_OP) test = q;
    return test != nullptr;
  });
  return test;
}

}  // namespace

// Looks only at the first condition of the chain. The result 0 stands for no test or no target
// control, and is also what a target on variable 0 returns, so callers cannot tell these apart.
UINT32 GetConditionVariableIndex(const SetupControl *Control) {
  if (Control == nullptr) return 0;
  const UINT8 *chain = ConditionChainOf(Control);
  const UINT8 *test = FirstConditionTest(chain, FindOpcodeLimit(chain), true);
  if (test == nullptr) return 0;
  const SetupControl *target = FindQuestionControl(IfrFieldOr<UINT16>(test, 2, 0), Control->PageIndex);
  return target ? target->VariableIndex : 0;
}

// Walks the conditions before the question in chain order until one tests a question whose
// variable has an action-variable entry with the same GUID. It returns the 16-bit field at offset
// 4 of that test and hands out the entry; otherwise kNoConditionValue and a null entry.
UINT16 GetConditionQuestionId(const SetupControl *Control, ActionVariableEntry **Entry) {
  if (Entry) *Entry = nullptr;
  if (Control == nullptr) return kNoConditionValue;
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *cond = ConditionChainOf(Control);
  const UINT8 *end = FindOpcodeLimit(cond);
  while (cond != nullptr && question != nullptr && cond < question && IfrOpcodeFits(cond, end)) {
    const UINT8 *test = FirstConditionTest(cond, end, false);
    if (test != nullptr) {
      const SetupControl *target = FindQuestionControl(IfrFieldOr<UINT16>(test, 2, 0), Control->PageIndex);
      const SetupVariable *variable = target ? VariableAt(gForms.Tables, target->VariableIndex) : nullptr;
      const UINT32 entries = ActionVariableCount(gForms.Tables);
      for (UINT32 i = 0; variable && i < entries; ++i) {
        ActionVariableEntry *entry = ActionVariableAt(gForms.Tables, i);
        if (entry && entry->VariableGuid == variable->VariableGuid) {
          if (Entry) *Entry = entry;
          return IfrFieldOr<UINT16>(test, 4, kNoConditionValue);
        }
      }
    }
    const UINTN length = GetConditionLength(cond, end);
    // A length of 0 would leave cond where it is and the loop would never end.
    if (length == 0) break;
    cond += length;
  }
  return kNoConditionValue;
}

// Varstore ids repeat between package lists, so the handle has to match too. The first match wins,
// and *Index is written only on success.
EFI_STATUS FindVariableByVarStore(UINT16 VarStoreId, const SetupControl *Control, UINT32 *Index) {
  if (Control == nullptr || Index == nullptr) return EFI_INVALID_PARAMETER;
  const UINT32 count = VariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    const SetupVariable *v = VariableAt(gForms.Tables, i);
    if (v && v->HiiHandle == Control->HiiHandle && v->VarStoreId == VarStoreId) {
      *Index = i;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

namespace {

struct EncodedQuestion {
  EFI_GUID FormSet;
  EFI_QUESTION_ID QuestionId;
  UINT8 Encoded;
};
// Questions of other form sets whose values are stored encoded; none on this board.
constexpr EncodedQuestion kEncodedQuestions[] = {{{}, 0, 0}};

}  // namespace

UINT8 IsPasswordEncoded(const SetupControl *Control) {
  if (Control == nullptr) return 0;
  // The variable index is tested first and overrides the table. A table row needs both its
  // question id and its form-set GUID to match, so a control without a form-set record gets 0 from
  // there.
  if (Control->VariableIndex == 5 || Control->VariableIndex == 6) return 1;
  const SetupPage *page = PageAt(gForms.Tables, Control->PageIndex);
  const FormSetRecord *set = page ? FormSetAt(gForms.Tables, page->FormSetIndex) : nullptr;
  for (const EncodedQuestion &row : kEncodedQuestions) {
    if (row.QuestionId == Control->QuestionId && set && row.FormSet == set->FormSetGuid) return row.Encoded;
  }
  return 0;
}

// Measures the widest line of a text split at CR LF pairs; a lone CR or LF does not split. The
// narrow text "ab", CR LF, "abcd" gives 4 columns.
UINTN GetTextBlockColumns(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id) {
  CHAR16 *text = GetHiiString(PackageList, Id, nullptr);
  if (text == nullptr) return 0;
  UINTN widest = 0;
  for (CHAR16 *line = text; line != nullptr;) {
    CHAR16 *next = nullptr;
    for (CHAR16 *p = line; *p; ++p) {
      // The line is cut by writing a terminator over the CR, which is possible because the text is
      // this function's own allocation, freed below. Reading p[1] stays within the string, as its
      // terminator follows at the latest.
      if (p[0] == u'\r' && p[1] == u'\n') {
        *p = 0;
        next = p + 2;
        break;
      }
    }
    widest = std::max(widest, GetStringDisplayWidth(line));
    line = next;
  }
  FreeAndClear(&text);
  // The division rounds down to whole narrow columns.
  return widest / kNarrowCellUnits;
}

UINTN GetStringColumns(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id) {
  CHAR16 *text = GetHiiString(PackageList, Id, nullptr);
  if (text == nullptr) return 0;
  const UINTN width = GetStringDisplayWidth(text);
  FreeAndClear(&text);
  return width / kNarrowCellUnits;
}

// The id returned for one language is passed on to the next, so the languages share one string id.
// A language that fails leaves the id as it was and does not stop the others.
EFI_STRING_ID SetStringEveryLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Text) {
  for (const PlatformLanguage &language : gHiiStrings.Languages) {
    const EFI_STRING_ID set = SetHiiStringForLanguage(PackageList, Id, language.WideCode.c_str(), Text);
    if (set != kNoStringId) Id = set;
  }
  return Id;
}

// Copies the question, with its condition chain when possible, into a zero-filled pool block with
// space for Room more option opcodes, then points Control at the copy. On failure it returns
// nullptr and Control is unchanged.
UINT8 *CopyControlOpcodes(UINTN Room, SetupControl *Control, BOOLEAN WithScope) {
  if (Control == nullptr) return nullptr;
  const UINT8 *question = QuestionOpcodeOf(Control);
  const UINT8 *chain = ConditionChainOf(Control);
  const UINT8 *end = FindOpcodeLimit(question);
  if (!IfrOpcodeFits(question, end)) return nullptr;
  // The chain is copied only when it lies before the question in the same package.
  const UINT8 *from = (chain != nullptr && chain < question && FindOpcodeLimit(chain) == end) ? chain : question;
  const UINT8 *to = IfrNext(question);
  if (WithScope) {
    const UINT8 *scopeEnd = IfrSkipScope(question, end);
    // A scope that is never closed is copied up to the end of the package.
    to = scopeEnd != nullptr ? scopeEnd : end;
  }
  const UINTN used = (UINTN)(to - from);
  const UINTN size = used + Room * kOptionOpcodeRoom;
  auto *block = (UINT8 *)AllocateZeroPool(size);
  if (block == nullptr) return nullptr;
  std::memcpy(block, from, used);
  // Registration gives the block a limit in FindOpcodeLimit, spare room included; without it
  // bounded walks could not place the new addresses. It also hands ownership to
  // ReleaseOpcodeCopies.
  gForms.OpcodeCopies.push_back({block, size});
  // The question keeps its distance from the start: with 40 bytes of conditions before it, the
  // copy is at block + 40.
  UINT8 *copy = block + (question - from);
  Control->QuestionOpcode = (UINT64)(UINTN)copy;
  // When the chain was not copied, the control goes on pointing at the original one.
  if (from == chain) Control->ConditionChain = (UINT64)(UINTN)block;
  return copy;
}

// Controls repointed by CopyControlOpcodes still hold addresses in these blocks, so call this only
// once those controls are no longer read.
VOID ReleaseOpcodeCopies() {
  for (ByteSpan &copy : gForms.OpcodeCopies) FreeAndClear(&copy.Data);
  gForms.OpcodeCopies.clear();
}

namespace {

UINT8 DateTimeStorage(const UINT8 *Op) { return QuestionFieldOr<UINT8>(Op, 13, 0) & EFI_QF_DATE_STORAGE; }

}  // namespace

// The storage bits of the opcode choose the clock, the wake-up alarm or the cached variable; a
// control without an opcode uses the clock. The cached case fills only the date or only the time
// fields, so the caller's other fields keep their content.
EFI_STATUS ReadDateTimeValue(const SetupControl *Control, EFI_TIME *Time) {
  if (Control == nullptr || Time == nullptr) return EFI_INVALID_PARAMETER;
  const UINT8 *op = QuestionOpcodeOf(Control);
  const UINT8 storage = op ? DateTimeStorage(op) : QF_DATE_STORAGE_TIME;
  if (storage == QF_DATE_STORAGE_TIME) return gRT->GetTime(Time, nullptr);
  if (storage == QF_DATE_STORAGE_WAKEUP) {
    BOOLEAN enabled = FALSE, pending = FALSE;
    return gRT->GetWakeupTime(&enabled, &pending, Time);
  }
  if (storage != QF_DATE_STORAGE_NORMAL || gForms.Services == nullptr) return EFI_UNSUPPORTED;
  const bool date = Control->ControlType == (UINT16)ControlType::Date;
  UINT8 bytes[4] = {};
  const EFI_STATUS status = gForms.Services->ReadCachedValue(Control->VariableIndex,
                                                             GetQuestionOffset(op, Control->HiiHandle),
                                                             date ? 4 : 3, bytes);
  if (EFI_ERROR(status)) return status;
  if (date) {
    // A stored date is a 2-byte little-endian year, then month and day: E8 07 02 1D is 29 February
    // 2024. A time is three single bytes.
    std::memcpy(&Time->Year, bytes, 2);
    Time->Month = bytes[2];
    Time->Day = bytes[3];
  } else {
    Time->Hour = bytes[0];
    Time->Minute = bytes[1];
    Time->Second = bytes[2];
  }
  return EFI_SUCCESS;
}

// Clock and alarm receive the whole structure, so the caller must supply date and time together
// for them. Only the cached case writes one half and checks its ranges.
EFI_STATUS WriteDateTimeValue(const SetupControl *Control, const EFI_TIME &Time) {
  if (Control == nullptr) return EFI_INVALID_PARAMETER;
  const UINT8 *op = QuestionOpcodeOf(Control);
  const UINT8 storage = op ? DateTimeStorage(op) : QF_DATE_STORAGE_TIME;
  // The runtime services take a pointer to non-const data, hence the local copy.
  EFI_TIME copy = Time;
  if (storage == QF_DATE_STORAGE_TIME) return gRT->SetTime(&copy);
  if (storage == QF_DATE_STORAGE_WAKEUP) return gRT->SetWakeupTime(TRUE, &copy);
  if (storage != QF_DATE_STORAGE_NORMAL || gForms.Services == nullptr) return EFI_UNSUPPORTED;
  const bool date = Control->ControlType == (UINT16)ControlType::Date;
  const UINT32 offset = GetQuestionOffset(op, Control->HiiHandle);
  UINT8 current[4] = {};
  gForms.Services->ReadCachedValue(Control->VariableIndex, offset, date ? 4 : 3, current);
  // A field out of range keeps the stored one when that is valid, else the field's floor.
  auto clamp = [](UINT8 value, UINT8 max, UINT8 stored, UINT8 floor) -> UINT8 {
    if (value <= max) return value;
    return stored <= max ? stored : floor;
  };
  UINT8 bytes[4];
  if (date) {
    // The year is stored as given; only month and day pass through the range check, and the day is
    // held to 31 whatever the month.
    std::memcpy(bytes, &copy.Year, 2);
    bytes[2] = clamp(copy.Month, 12, current[2], 1);
    bytes[3] = clamp(copy.Day, 31, current[3], 1);
  } else {
    bytes[0] = clamp(copy.Hour, 23, current[0], 0);
    bytes[1] = clamp(copy.Minute, 59, current[1], 0);
    bytes[2] = clamp(copy.Second, 59, current[2], 0);
  }
  return gForms.Services->WriteCachedValue(Control->VariableIndex, offset, date ? 4 : 3, bytes);
}

}  // namespace vexo
