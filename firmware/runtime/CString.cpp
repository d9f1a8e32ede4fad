// The C library's memory and string routines the driver and the compiler call, written plainly.
// This file is built with -fno-tree-loop-distribute-patterns so the compiler never turns these
// loops back into calls of themselves.
#include <cstddef>

extern "C" {

// Copies, fills, compares and searches memory and strings with simple loops that keep no state.
// Pointers are not checked for null, and lengths are the caller's duty. This copy runs from the
// low end up, so overlapping buffers belong in memmove.
void *memcpy(void *dst, const void *src, std::size_t n) {
  auto *d = static_cast<unsigned char *>(dst);
  const auto *s = static_cast<const unsigned char *>(src);
  while (n--) *d++ = *s++;
  return dst;
}

void *memmove(void *dst, const void *src, std::size_t n) {
  auto *d = static_cast<unsigned char *>(dst);
  const auto *s = static_cast<const unsigned char *>(src);
  if (d == s || n == 0) return dst;
  // When dst lies below src, copying upward reads each byte before it is overwritten. Otherwise it
  // must run downward: moving "abc" up by one from the front would give "aaa".
  if (d < s) {
    while (n--) *d++ = *s++;
  } else {
    d += n;
    s += n;
    while (n--) *--d = *--s;
  }
  return dst;
}

void *memset(void *dst, int value, std::size_t n) {
  auto *d = static_cast<unsigned char *>(dst);
  while (n--) *d++ = static_cast<unsigned char>(value);
  return dst;
}

int memcmp(const void *a, const void *b, std::size_t n) {
  const auto *x = static_cast<const unsigned char *>(a);
  const auto *y = static_cast<const unsigned char *>(b);
  for (; n != 0; --n, ++x, ++y) {
    // Bytes compare as unsigned, so 0x80 ranks above 0x7F.
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

void *memchr(const void *s, int c, std::size_t n) {
  const auto *p = static_cast<const unsigned char *>(s);
  for (; n != 0; --n, ++p) {
    if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char *>(p);
  }
  return nullptr;
}

std::size_t strlen(const char *s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

std::size_t strnlen(const char *s, std::size_t max) {
  std::size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

int strcmp(const char *a, const char *b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char *a, const char *b, std::size_t n) {
  for (; n != 0; --n, ++a, ++b) {
    // Equal strings stop at their shared terminator, so nothing after it is read even when n is
    // larger.
    if (*a != *b || *a == 0) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
  }
  return 0;
}

char *strncpy(char *dst, const char *src, std::size_t n) {
  std::size_t i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  // Fills the rest with zeros: "abc" with n = 5 gets two. When src has n or more characters, dst
  // gets no terminator.
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

// The most negative value has no positive counterpart in its type, so callers of these three must
// not pass it.
long long llabs(long long v) { return v < 0 ? -v : v; }
long labs(long v) { return v < 0 ? -v : v; }
int abs(int v) { return v < 0 ? -v : v; }

}  // extern "C"
