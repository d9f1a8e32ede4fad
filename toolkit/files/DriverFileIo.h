// The driver's file port for gfx: gfx file streams and the default typeface read through the
// file layer, so the driver never opens a host file.
#pragma once

#include "gfx/Stream.h"

namespace vexo::toolkit {

class DriverFileIo : public gfx::FileIo {
 public:
  void *Open(const char *path) override;
  size_t Read(void *file, void *buffer, size_t size) override;
  bool Seek(void *file, int64_t offset, int origin) override;
  size_t Length(void *file) override;
  void Close(void *file) override;
};

// Installs the port with gfx::SetFileIo.
void InstallDriverFileIo();

}  // namespace vexo::toolkit
