// The control -> value-node table: the codes of the value node of each control type.
#include <uefi/Ifr.h>

#include "engine/forms/IfrAccessors.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/ValueRecord.h"

#include <iterator>

namespace vexo::toolkit {
namespace {

struct ValueNodeCodes {
  ControlType Type;
  ValueKind Kind;
  DisplayFormat Format;
  WidgetKind Widget;
  UINT32 StyleId;
  UINT8 WantsCallback;
};

// Date and time boxes report Set and their popup's opening and closing, so both ask for the
// item callback.
// Numerics take their value kind and format from their width and display flags (below).
constexpr ValueNodeCodes kValueNodeTable[] = {
    {ControlType::Submenu, ValueKind::Text, DisplayFormat::TextLimits, WidgetKind::TextLabel, kStyleSubmenu, 1},
    {ControlType::Action, ValueKind::Text, DisplayFormat::TextLimits, WidgetKind::TextLabel, kStyleSubmenu, 1},
    // No parser of ours makes type 2; it keeps the mapping the table has always had.
    {(ControlType)2, ValueKind::Text, DisplayFormat::TextLimits, WidgetKind::TextLabel, kStylePrompt, 0},
    {ControlType::Text, ValueKind::Text, DisplayFormat::None, WidgetKind::TextLabel, kStyleTextValue, 0},
    {ControlType::Date, ValueKind::Date, DisplayFormat::TextLimits, WidgetKind::DateBox, kStyleDateValue, 1},
    {ControlType::Time, ValueKind::Time, DisplayFormat::TextLimits, WidgetKind::TimeBox, kStyleTimeValue, 1},
    {ControlType::OneOf, ValueKind::OptionIndex, DisplayFormat::OptionList, WidgetKind::DropDown, kStyleOneOfValue, 1},
    {ControlType::CheckBox, ValueKind::Boolean, DisplayFormat::None, WidgetKind::ToggleSwitch, kStyleCheckBoxValue, 1},
    {ControlType::Numeric, ValueKind::None, DisplayFormat::None, WidgetKind::EditBox, kStyleEditValue, 1},
    {ControlType::Password, ValueKind::Password, DisplayFormat::TextLimits, WidgetKind::EditBox, kStylePasswordValue,
     1},
    {ControlType::String, ValueKind::Text, DisplayFormat::TextLimits, WidgetKind::EditBox, kStyleEditValue, 1},
};
static_assert(std::size(kValueNodeTable) == 11);

constexpr ValueNodeCodes kNoValueNode = {ControlType::None, ValueKind::None, DisplayFormat::None, WidgetKind::None, 0,
                                         0};

const ValueNodeCodes &ValueNodeOf(UINT16 Type) {
  for (const ValueNodeCodes &row : kValueNodeTable) {
    if ((UINT16)row.Type == Type) return row;
  }
  return kNoValueNode;
}

// Signed display gives 110-113 / 204-207; unsigned and hexadecimal display, and a numeric
// whose opcode is not NUMERIC, 101-104 / 208-211. Another width leaves both at 0.
VOID MapNumeric(LayoutNode *Node, const SetupControl *Control) {
  const UINTN width = GetControlValueWidth(Control);
  UINTN step;
  switch (width) {
    case 1: step = 0; break;
    case 2: step = 1; break;
    case 4: step = 2; break;
    case 8: step = 3; break;
    default: return;
  }
  const UINT8 *op = QuestionOpcodeOf(Control);
  const bool isNumeric = op != nullptr && IfrOpCode(op) == EFI_IFR_NUMERIC_OP;
  const UINT8 flags = isNumeric ? QuestionFieldOr<UINT8>(op, 13, 0) : 0;
  const bool signedDisplay = isNumeric && (flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_INT_DEC;
  Node->ValueKind = (UINT32)(signedDisplay ? Code(ValueKind::Signed8) : Code(ValueKind::Unsigned8)) + (UINT32)step;
  Node->DisplayFormat =
      (UINT32)(signedDisplay ? Code(DisplayFormat::Signed8) : Code(DisplayFormat::Unsigned8)) + (UINT32)step;
}

}  // namespace

VOID *MakeControlNumericRecord(const SetupControl *Control, UINT32 Format) {
  if (Control == nullptr) return nullptr;
  const UINT8 *op = QuestionOpcodeOf(Control);
  UINT8 radix = kRadixUnsignedDecimal;
  if (op != nullptr && IfrOpCode(op) == EFI_IFR_NUMERIC_OP) {
    const UINT8 display = QuestionFieldOr<UINT8>(op, 13, 0) & EFI_IFR_DISPLAY;
    if (display == EFI_IFR_DISPLAY_INT_DEC) radix = kRadixSignedDecimal;
    if (display == EFI_IFR_DISPLAY_UINT_HEX) radix = kRadixHexadecimal;
  }
  return MakeNumericRecord((DisplayFormat)Format, GetQuestionMinimum(op), GetQuestionMaximum(op), GetQuestionStep(op),
                           radix);
}

VOID MapControlToValueNode(LayoutNode *Node, SetupControl *Control) {
  if (Node == nullptr || Control == nullptr) return;
  const ValueNodeCodes &codes = ValueNodeOf(Control->ControlType);
  Node->ValueKind = Code(codes.Kind);
  Node->DisplayFormat = Code(codes.Format);
  Node->WidgetKind = Code(codes.Widget);
  Node->StyleId = codes.StyleId;
  Node->WantsCallback = codes.WantsCallback;
  if (codes.Type == ControlType::Numeric) MapNumeric(Node, Control);
  if (codes.Type == ControlType::OneOf) {
    Node->DirtyLevel = kDirtyValue;
    if (HasDescriptor(Node->Descriptor)) BuildOptionList(Node->Descriptor);
  }
}

}  // namespace vexo::toolkit
