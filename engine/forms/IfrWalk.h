// Bounded stepping over IFR opcodes: an opcode shorter than its 2-byte header, or one that runs
// past the end of its package, is malformed and ends every walk.
#pragma once

#include <uefi/Ifr.h>

namespace vexo {

// True when a well-formed opcode starts at Pos before End.
inline bool IfrOpcodeFits(const UINT8 *Pos, const UINT8 *End) {
  if (Pos == nullptr || End == nullptr || Pos >= End || End - Pos < 2) return false;
  const UINT8 length = IfrOpLength(Pos);
  return length >= 2 && (UINTN)(End - Pos) >= length;
}

inline const UINT8 *IfrNext(const UINT8 *Pos) { return Pos + IfrOpLength(Pos); }

// Visits every opcode inside the scope Op opens, ENDs left out, with its depth (1 for Op's own
// children); Visit(opcode, depth) returns true to stop. Gives the position just after the END
// that closes the scope (just after Op when it opens none), or nullptr when Visit stopped the
// walk, the package ends first or an opcode is malformed. Every scope walk goes through it.
template <class Visit>
const UINT8 *IfrWalkScope(const UINT8 *Op, const UINT8 *End, Visit visit) {
  if (!IfrOpcodeFits(Op, End)) return nullptr;
  const UINT8 *pos = IfrNext(Op);
  if (!IfrOpScope(Op)) return pos;
  UINTN depth = 1;
  while (depth > 0) {
    if (!IfrOpcodeFits(pos, End)) return nullptr;
    if (IfrOpCode(pos) == EFI_IFR_END_OP) {
      --depth;
    } else {
      if (visit(pos, depth)) return nullptr;
      if (IfrOpScope(pos)) ++depth;
    }
    pos = IfrNext(pos);
  }
  return pos;
}

// The position just after the END that closes the scope Op opens (just after Op when it opens
// none); nullptr when the package ends first or an opcode is malformed. Count, when given,
// receives the number of opcodes inside the scope.
const UINT8 *IfrSkipScope(const UINT8 *Op, const UINT8 *End, UINTN *Count = nullptr);

// Reads a little-endian field of an opcode; false when it lies past the opcode's length.
template <class T>
bool IfrField(const UINT8 *Op, UINTN Offset, T *Out) {
  if (Offset + sizeof(T) > IfrOpLength(Op)) return false;
  __builtin_memcpy(Out, Op + Offset, sizeof(T));
  return true;
}

template <class T>
T IfrFieldOr(const UINT8 *Op, UINTN Offset, T Fallback) {
  T value;
  return IfrField(Op, Offset, &value) ? value : Fallback;
}

inline bool IsQuestionOpcode(UINT8 Op) {
  switch (Op) {
    case EFI_IFR_ONE_OF_OP: case EFI_IFR_CHECKBOX_OP: case EFI_IFR_NUMERIC_OP: case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP: case EFI_IFR_RESET_BUTTON_OP: case EFI_IFR_REF_OP: case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: case EFI_IFR_STRING_OP: case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}

inline bool IsConditionOpcode(UINT8 Op) {
  return Op == EFI_IFR_SUPPRESS_IF_OP || Op == EFI_IFR_GRAY_OUT_IF_OP || Op == EFI_IFR_DISABLE_IF_OP ||
         Op == EFI_IFR_NO_SUBMIT_IF_OP || Op == EFI_IFR_INCONSISTENT_IF_OP;
}

}  // namespace vexo
