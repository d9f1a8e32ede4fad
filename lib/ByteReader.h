// Bounded reading of outside data (variables, IFR, images, packets): every read checks the
// remaining length first, so a short or hostile buffer gives a failed read, never an overrun.
#pragma once

#include <uefi/BaseTypes.h>

#include <cstring>
#include <type_traits>

namespace vexo {

class ByteReader {
 public:
  ByteReader(const void *data, UINTN size) : data_((const UINT8 *)data), size_(data ? size : 0) {}

  UINTN Offset() const { return pos_; }
  UINTN Size() const { return size_; }
  UINTN Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  const UINT8 *Current() const { return data_ + pos_; }
  const UINT8 *Data() const { return data_; }

  bool Seek(UINTN offset) {
    if (offset > size_) return false;
    pos_ = offset;
    return true;
  }
  bool Skip(UINTN n) {
    if (n > Remaining()) return false;
    pos_ += n;
    return true;
  }

  // Reads a trivially copyable value in the machine's (little-endian) order.
  template <class T>
  bool Read(T *out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (sizeof(T) > Remaining()) return false;
    std::memcpy(out, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  template <class T>
  bool Peek(T *out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (sizeof(T) > Remaining()) return false;
    std::memcpy(out, data_ + pos_, sizeof(T));
    return true;
  }

  bool ReadBytes(void *out, UINTN n) {
    if (n > Remaining()) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A view of the next n bytes without copying; nullptr when fewer remain.
  const UINT8 *Take(UINTN n) {
    if (n > Remaining()) return nullptr;
    const UINT8 *p = data_ + pos_;
    pos_ += n;
    return p;
  }

  // Length in characters of a NUL-terminated CHAR16 string at the cursor, or false when no
  // terminator lies inside the buffer. Handles unaligned data.
  bool MeasureString16(UINTN *chars) const {
    for (UINTN off = pos_; off + 2 <= size_; off += 2) {
      if (data_[off] == 0 && data_[off + 1] == 0) {
        *chars = (off - pos_) / 2;
        return true;
      }
    }
    return false;
  }

 private:
  const UINT8 *data_;
  UINTN size_;
  UINTN pos_ = 0;
};

}  // namespace vexo
