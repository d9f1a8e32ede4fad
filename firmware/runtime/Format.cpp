// vsnprintf and snprintf for the conversions the driver uses in its narrow texts: flags '-' and
// '0', a width, a precision for strings, the h/hh/l/ll/z/j length modifiers, and d i u x X o c s
// p %. Output is always terminated when the buffer has room for one character.
#include <cstdarg>
#include <cstddef>

namespace {

struct Sink {
  char *buffer;
  std::size_t size;
  std::size_t length = 0;
  // length counts each character offered, stored or not, so vsnprintf can return the full length
  // of a text that was cut. The test length + 1 < size keeps the last byte for the terminator and
  // stores nothing when size is 0.
  void Put(char c) {
    if (length + 1 < size) buffer[length] = c;
    ++length;
  }
};

// Takes the magnitude and its sign apart. Spaces go before the sign but zeros after it: -42 in
// width 6 gives "   -42" or "-00042". With left set, zeroPad has no effect and spaces follow the
// digits.
void PutNumber(Sink &out, unsigned long long value, unsigned base, bool upper, bool negative, int width,
               bool zeroPad, bool left) {
  // Base 8 is the longest case: a 64-bit value takes 22 octal digits. They are produced lowest
  // first and put out in reverse.
  char digits[24];
  int n = 0;
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  int length = n + (negative ? 1 : 0);
  if (!left && !zeroPad) {
    for (; length < width; ++length) out.Put(' ');
  }
  if (negative) out.Put('-');
  if (!left && zeroPad) {
    for (; length < width; ++length) out.Put('0');
  }
  while (n > 0) out.Put(digits[--n]);
  for (; left && length < width; ++length) out.Put(' ');
}

}  // namespace

extern "C" int vsnprintf(char *buffer, std::size_t size, const char *format, va_list args) {
  Sink out{buffer, size};
  for (const char *p = format; *p != 0; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    ++p;
    bool left = false, zeroPad = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zeroPad = true;
      else break;
    }
    int width = 0;
    if (*p == '*') {
      width = va_arg(args, int);
      ++p;
    }
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      if (*p == '*') {
        precision = va_arg(args, int);
        ++p;
      }
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    int longs = 0;
    while (*p == 'l' || *p == 'h' || *p == 'z' || *p == 'j') {
      // An h is only skipped, because a short argument arrives promoted to int; z and j count as
      // one l and are read as long.
      if (*p == 'l' || *p == 'z' || *p == 'j') ++longs;
      ++p;
    }
    auto unsignedArg = [&]() -> unsigned long long {
      if (longs >= 2) return va_arg(args, unsigned long long);
      if (longs == 1) return va_arg(args, unsigned long);
      return va_arg(args, unsigned int);
    };
    switch (*p) {
      case 'd':
      case 'i': {
        long long v = longs >= 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
        const bool negative = v < 0;
        // Negating as unsigned gives the magnitude even of the lowest long long, whose signed
        // negation would overflow.
        PutNumber(out, negative ? 0ULL - (unsigned long long)v : (unsigned long long)v, 10, false, negative, width,
                  zeroPad, left);
        break;
      }
      case 'u': PutNumber(out, unsignedArg(), 10, false, false, width, zeroPad, left); break;
      case 'x': PutNumber(out, unsignedArg(), 16, false, false, width, zeroPad, left); break;
      case 'X': PutNumber(out, unsignedArg(), 16, true, false, width, zeroPad, left); break;
      case 'o': PutNumber(out, unsignedArg(), 8, false, false, width, zeroPad, left); break;
      case 'p':
        out.Put('0');
        out.Put('x');
        PutNumber(out, (unsigned long long)va_arg(args, void *), 16, false, false, 0, false, false);
        break;
      case 'c': out.Put((char)va_arg(args, int)); break;
      case 's': {
        const char *s = va_arg(args, const char *);
        if (s == nullptr) s = "(null)";
        // The length is counted first since right alignment must pad before the text. "%-6.3s"
        // with "abcdef" gives "abc" and three spaces.
        int n = 0;
        while (s[n] != 0 && (precision < 0 || n < precision)) ++n;
        for (int pad = n; !left && pad < width; ++pad) out.Put(' ');
        for (int i = 0; i < n; ++i) out.Put(s[i]);
        for (int pad = n; left && pad < width; ++pad) out.Put(' ');
        break;
      }
      case '%': out.Put('%'); break;
      // Steps back so that the loop's ++p lands on the terminator and ends the scan instead of
      // passing it.
      case 0: --p; break;  // a lone '%' at the end
      default: out.Put('%'); out.Put(*p); break;
    }
  }
  // With size 4, "hello" stores "hel", puts the terminator at index 3 and returns 5.
  if (size != 0) buffer[out.length < size ? out.length : size - 1] = 0;
  return (int)out.length;
}

extern "C" int snprintf(char *buffer, std::size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}
