// Byte streams the decoders and the font engine read: memory streams and file streams over a
// replaceable file port (the driver installs its own; the default reads host files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexo::gfx {

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to size bytes; a null buffer skips them. Returns the bytes read or skipped.
  virtual size_t Read(void *buffer, size_t size) = 0;
  size_t Skip(size_t size) { return Read(nullptr, size); }
  virtual bool Rewind() = 0;
  virtual size_t GetLength() const = 0;
  virtual size_t GetPosition() const = 0;
  bool AtEnd() const { return GetPosition() >= GetLength(); }
  // Reads the rest of the stream; false when it cannot be read whole.
  bool ReadAll(std::vector<uint8_t> *out);
};

class MemoryStream : public Stream {
 public:
  // Views the bytes (the caller keeps them alive), or copies them when copy is set.
  MemoryStream(const void *data, size_t size, bool copy = false);
  explicit MemoryStream(std::vector<uint8_t> bytes);

  size_t Read(void *buffer, size_t size) override;
  bool Rewind() override { position_ = 0; return true; }
  size_t GetLength() const override { return size_; }
  size_t GetPosition() const override { return position_; }
  const uint8_t *Data() const { return data_; }

 private:
  std::vector<uint8_t> owned_;
  const uint8_t *data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
};

// The file operations behind FileStream. Reads are all or nothing; seek origins are
// 0 start, 1 current position, 2 end.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual void *Open(const char *path) = 0;
  virtual size_t Read(void *file, void *buffer, size_t size) = 0;
  virtual bool Seek(void *file, int64_t offset, int origin) = 0;
  virtual size_t Length(void *file) = 0;
  virtual void Close(void *file) = 0;
};

// Installs the file port used by every FileStream opened afterwards; null restores the default.
void SetFileIo(FileIo *io);
FileIo &GetFileIo();

class FileStream : public Stream {
 public:
  explicit FileStream(const char *path);
  ~FileStream() override;
  FileStream(const FileStream &) = delete;
  FileStream &operator=(const FileStream &) = delete;

  bool IsValid() const { return file_ != nullptr; }
  size_t Read(void *buffer, size_t size) override;
  // A failed rewind closes the file; later reads return 0.
  bool Rewind() override;
  size_t GetLength() const override { return length_; }
  size_t GetPosition() const override { return position_; }

 private:
  void Close();
  FileIo *io_;
  void *file_ = nullptr;
  size_t length_ = 0;
  size_t position_ = 0;
};

}  // namespace vexo::gfx
