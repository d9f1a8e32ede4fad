// One persisted store file: a header (magic, version, kind, payload size, CRC-32 of payload
// and header) and a payload. Saving is atomic: the payload goes to "<path>.tmp", is fsynced,
// the current file is kept as "<path>.prev", the temp file is renamed over the path and the
// folder is fsynced. Loading takes the file, or "<path>.prev" when the file is missing, torn
// or corrupt (a corrupt file is moved aside to "<path>.corrupt" so the good previous
// generation is not rotated away by the next save). A stale "<path>.tmp" is ignored.
#pragma once

#include <uefi/BaseTypes.h>
#include <uefi/Status.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexo::host {

class StatusCodeLog;

class StoreFile {
 public:
  static constexpr UINT32 kVersion = 1;
  static constexpr UINT64 kMaxPayload = 64ull << 20;

  StoreFile(std::string path, UINT32 kind, StatusCodeLog &log);

  const std::string &Path() const { return path_; }
  // The newest good payload, or nullopt when there is none.
  std::optional<std::vector<UINT8>> Load();
  EFI_STATUS Save(std::span<const UINT8> payload);

  // Test hook: the next Save writes only this many bytes of the temp file and fails as if the
  // machine died there (the temp file is left behind, the store file untouched).
  void FailNextSaveAfter(size_t bytes) { failAfter_ = bytes; }

 private:
  std::optional<std::vector<UINT8>> Read(const std::string &path, bool *present);

  std::string path_;
  UINT32 kind_;
  StatusCodeLog &log_;
  std::optional<size_t> failAfter_;
};

}  // namespace vexo::host
