/*
 * Adapts the gfx file port to the toolkit's file streams: the opaque pointer that Open returns is
 * a FileStream, and the other calls cast it back and forward to the stream functions.
 */
#include "toolkit/files/DriverFileIo.h"

#include "toolkit/files/FileStream.h"

namespace vexo::toolkit {
namespace {

DriverFileIo gDriverFileIo;

FileStream *StreamOf(void *file) { return static_cast<FileStream *>(file); }

}  // namespace

void *DriverFileIo::Open(const char *path) { return OpenFileForRead(path); }

size_t DriverFileIo::Read(void *file, void *buffer, size_t size) {
  // Refused before the cast: a size of 0x100000001 would otherwise become a read of 1 byte.
  if (size > 0xFFFFFFFFu) return 0;
  return ReadFileStream(StreamOf(file), buffer, (UINT32)size);
}

bool DriverFileIo::Seek(void *file, int64_t offset, int origin) {
  // A seek to the start goes through the rewind, which closes a device file whose seek fails.
  if (origin == 0 && offset == 0) return RewindFileStream(StreamOf(file));
  return !EFI_ERROR(SeekFileStream(StreamOf(file), offset, (UINT32)origin));
}

size_t DriverFileIo::Length(void *file) { return StreamOf(file)->Size; }

void DriverFileIo::Close(void *file) { CloseFileStream(StreamOf(file)); }

void InstallDriverFileIo() { gfx::SetFileIo(&gDriverFileIo); }

}  // namespace vexo::toolkit
