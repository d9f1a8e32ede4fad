/*
 * Implements byte sources that share one cursor rule: a read returns the number of bytes
 * delivered, moves the position by that number, and treats a null buffer as a skip. Memory streams
 * clamp a request to what is left and copy it. File streams clamp the same way, then hand the
 * exact count to the shared file port. A file stream keeps the port that was current when it was
 * built, so replacing the port leaves open streams alone.
 */
#include "gfx/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace vexo::gfx {

bool Stream::ReadAll(std::vector<uint8_t> *out) {
  // A position at or past the length gives zero, so the unsigned subtraction cannot wrap.
  size_t remaining = GetLength() > GetPosition() ? GetLength() - GetPosition() : 0;
  try {
    out->resize(remaining);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return Read(out->data(), remaining) == remaining;
}

MemoryStream::MemoryStream(const void *data, size_t size, bool copy) {
  if (!data) size = 0;
  if (copy && size) {
    owned_.assign((const uint8_t *)data, (const uint8_t *)data + size);
    data_ = owned_.data();
  } else {
    data_ = (const uint8_t *)data;
  }
  size_ = size;
}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : owned_(std::move(bytes)) {
  data_ = owned_.data();
  size_ = owned_.size();
}

size_t MemoryStream::Read(void *buffer, size_t size) {
  size_t n = std::min(size, size_ - position_);
  if (buffer && n) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

namespace {

class HostFileIo : public FileIo {
 public:
  void *Open(const char *path) override { return path ? std::fopen(path, "rb") : nullptr; }
  size_t Read(void *file, void *buffer, size_t size) override {
    // A short fread is reported as 0, which keeps the all-or-nothing rule of the port.
    return std::fread(buffer, 1, size, (std::FILE *)file) == size ? size : 0;
  }
  bool Seek(void *file, int64_t offset, int origin) override {
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return std::fseek((std::FILE *)file, (long)offset, whence) == 0;
  }
  size_t Length(void *file) override {
    auto *f = (std::FILE *)file;
    // The offset is saved here and restored below, so measuring does not disturb the next read.
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : (size_t)end;
  }
  void Close(void *file) override { std::fclose((std::FILE *)file); }
};

HostFileIo gHostFileIo;
FileIo *gFileIo = &gHostFileIo;

}  // namespace

void SetFileIo(FileIo *io) { gFileIo = io ? io : &gHostFileIo; }
FileIo &GetFileIo() { return *gFileIo; }

FileStream::FileStream(const char *path) : io_(gFileIo) {
  file_ = io_->Open(path);
  if (file_) length_ = io_->Length(file_);
}

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  if (file_) io_->Close(file_);
  file_ = nullptr;
}

size_t FileStream::Read(void *buffer, size_t size) {
  if (!file_) return 0;
  // With length 10 and position 8, a request for 5 becomes 2, since the port would refuse the 5
  // outright.
  size_t n = std::min(size, length_ - std::min(position_, length_));
  if (n == 0) return 0;
  bool ok = buffer ? io_->Read(file_, buffer, n) == n : io_->Seek(file_, (int64_t)n, 1);
  if (!ok) return 0;
  position_ += n;
  return n;
}

bool FileStream::Rewind() {
  if (!file_) return false;
  if (!io_->Seek(file_, 0, 0)) {
    Close();
    return false;
  }
  position_ = 0;
  return true;
}

}  // namespace vexo::gfx
