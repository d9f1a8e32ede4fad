/*
 * Formats UTF-16 text in one pass over the format string. FormatWideTextV parses each directive,
 * takes its arguments in order from ArgReader and hands them to the Put helpers, which share one
 * Output. Output drops whatever comes after its limit, so the helpers need no length checks of
 * their own. A missing argument arrives with kind None, which numbers read as zero and strings as
 * empty.
 */
#include "engine/format/WideFormat.h"

#include "engine/format/StatusNames.h"

namespace vexo {
namespace {

// Output that stops one character before the end of the buffer.
class Output {
 public:
  // The size must be at least 1, because size - 1 would wrap; FormatWideTextV turns 0 away first.
  Output(CHAR16 *dest, UINTN size) : dest_(dest), limit_(size - 1) {}
  bool Full() const { return written_ >= limit_; }
  void Put(CHAR16 c) {
    if (!Full()) dest_[written_++] = c;
  }
  void PutWide(const CHAR16 *s) {
    for (; s && *s && !Full(); ++s) Put(*s);
  }
  void PutAscii(const CHAR8 *s) {
    // The step through UINT8 keeps a byte of 0x80 or more from being sign-extended where CHAR8 is
    // signed.
    for (; s && *s && !Full(); ++s) Put((CHAR16)(UINT8)*s);
  }
  UINTN Finish() {
    dest_[written_] = 0;
    return written_;
  }

 private:
  CHAR16 *dest_;
  UINTN limit_;
  UINTN written_ = 0;
};

class ArgReader {
 public:
  explicit ArgReader(std::span<const FormatArg> args) : args_(args) {}
  FormatArg Next() { return next_ < args_.size() ? args_[next_++] : FormatArg(); }

 private:
  std::span<const FormatArg> args_;
  UINTN next_ = 0;
};

void PutString(Output &out, const FormatArg &arg, bool wide) {
  const VOID *p = arg.Pointer();
  // A string argument's own kind wins over the directive: %s prints an ASCII argument as ASCII,
  // and %S prints a wide one as wide.
  if (arg.GetKind() == FormatArg::Kind::WideString || (wide && arg.GetKind() != FormatArg::Kind::AsciiString)) {
    out.PutWide(static_cast<const CHAR16 *>(p));
  } else {
    out.PutAscii(static_cast<const CHAR8 *>(p));
  }
}

// Digits of Value in the given radix, padded on the left to Width (the sign counts).
void PutNumber(Output &out, UINT64 value, bool negative, UINT32 radix, bool upper, UINTN width, bool zeroPad) {
  // Digits are collected lowest first and put out in reverse. The largest 64-bit value has 20
  // decimal digits, so 24 slots are enough.
  CHAR16 digits[24];
  UINTN count = 0;
  const CHAR8 *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[count++] = (CHAR16)set[value % radix];
    value /= radix;
  } while (value != 0);
  const UINTN length = count + (negative ? 1 : 0);
  for (UINTN pad = length; pad < width && !out.Full(); ++pad) out.Put(zeroPad ? u'0' : u' ');
  if (negative) out.Put(u'-');
  while (count > 0) out.Put(digits[--count]);
}

void PutGuid(Output &out, const EFI_GUID *guid, bool upper) {
  if (guid == nullptr) return;
  PutNumber(out, guid->Data1, false, 16, upper, 8, true);
  out.Put(u'-');
  PutNumber(out, guid->Data2, false, 16, upper, 4, true);
  out.Put(u'-');
  PutNumber(out, guid->Data3, false, 16, upper, 4, true);
  out.Put(u'-');
  for (UINTN i = 0; i < 8; ++i) {
    if (i == 2) out.Put(u'-');
    PutNumber(out, guid->Data4[i], false, 16, upper, 2, true);
  }
}

void PutStatus(Output &out, EFI_STATUS status) {
  if (const CHAR8 *name = GetStatusName(status)) {
    out.PutAscii(name);
    return;
  }
  out.PutAscii("Status Code");
  out.Put(u'(');
  PutNumber(out, (UINT32)status, false, 16, true, 0, false);
  out.Put(u')');
}

}  // namespace

UINTN FormatWideTextV(CHAR16 *Dest, UINTN SizeInChars, const CHAR16 *Format, std::span<const FormatArg> Args) {
  if (Dest == nullptr || Format == nullptr || SizeInChars == 0) return kFormatError;
  Output out(Dest, SizeInChars);
  ArgReader args(Args);

  for (const CHAR16 *f = Format; *f != 0 && !out.Full(); ++f) {
    if (*f != u'%') {
      out.Put(*f);
      continue;
    }
    ++f;
    if (*f == u'%') {
      out.Put(u'%');
      continue;
    }
    bool zeroPad = false;
    if (*f == u'0') {
      zeroPad = true;
      ++f;
    }
    UINTN width = 0;
    if (*f == u'*') {
      // The argument is read as a signed 32-bit number, so a negative width becomes 0 instead of a
      // huge one.
      const INT32 w = (INT32)(UINT32)args.Next().Bits();
      width = w > 0 ? (UINTN)w : 0;
      ++f;
    } else {
      // Widths beyond the largest buffer cannot change the output; stop counting there.
      for (; *f >= u'0' && *f <= u'9'; ++f) {
        if (width < 0x10000000) width = width * 10 + (*f - u'0');
      }
    }
    bool longArg = false;
    if (*f == u'l') {
      longArg = true;
      ++f;
    }
    // The format may end inside a directive. Leaving here keeps the loop's ++f from stepping past
    // the terminator.
    if (*f == 0) break;

    switch (*f) {
      case u's':
        PutString(out, args.Next(), true);
        break;
      case u'S':
      case u'a':
        PutString(out, args.Next(), false);
        break;
      case u'c':
        out.Put((CHAR16)args.Next().Bits());
        break;
      case u'g':
      case u'G':
        PutGuid(out, static_cast<const EFI_GUID *>(args.Next().Pointer()), *f == u'G');
        break;
      case u'r':
        PutStatus(out, args.Next().Bits());
        break;
      case u'd':
      case u'i': {
        const UINT64 bits = args.Next().Bits();
        // Without l the value is cut to 32 bits and sign-extended: 0xFFFFFFFF prints as -1, and
        // with l as 4294967295.
        const INT64 value = longArg ? (INT64)bits : (INT64)(INT32)(UINT32)bits;
        // Unsigned negation also gives the right magnitude for the smallest INT64, where a signed
        // one would overflow.
        const UINT64 magnitude = value < 0 ? 0 - (UINT64)value : (UINT64)value;
        PutNumber(out, magnitude, value < 0, 10, false, width, zeroPad);
        break;
      }
      case u'x':
      case u'X': {
        const UINT64 bits = args.Next().Bits();
        PutNumber(out, longArg ? bits : (UINT32)bits, false, 16, *f == u'X', width, zeroPad);
        break;
      }
      default:
        // An unknown directive prints its letter and takes no argument, so the later ones keep
        // theirs.
        out.Put(*f);
        break;
    }
  }
  return out.Finish();
}

}  // namespace vexo
