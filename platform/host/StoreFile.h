// One persisted store file: a header (magic, version, kind, payload size, CRC-32 of payload
// and header) and a payload. Saving is atomic: the payload goes to "<path>.tmp", is fsynced,
// the current file is kept as "<path>.prev", the temp file is renamed over the path and the
// folder is fsynced. Loading takes the file, or "<path>.prev" when the file is missing, torn
// or corrupt (a corrupt file is moved aside to "<path>.corrupt" so the good previous
// generation is not rotated away by the next save). A stale "<path>.tmp" is ignored; a path
// that names a folder or another non-file is never read, moved or written.
#pragma once

#include <uefi/BaseTypes.h>
#include <uefi/Status.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexo::host {

class StatusCodeLog;

// What the last Load found.
enum class StoreLoadResult {
  Missing,    // no store yet: the board starts empty
  Loaded,     // the store file
  Recovered,  // the file was damaged: the previous generation, the damaged copy kept aside
  Lost,       // the file was damaged and no good previous generation: the board starts empty
  Unusable,   // the path names something that is not a file (a folder): nothing is touched
};

struct StoreLoadReport {
  StoreLoadResult result = StoreLoadResult::Missing;
  std::string damagedCopy;  // where the damaged file was moved (Recovered, Lost)
};

class StoreFile {
 public:
  static constexpr UINT32 kVersion = 1;
  static constexpr UINT64 kMaxPayload = 64ull << 20;

  StoreFile(std::string path, UINT32 kind, StatusCodeLog &log);

  const std::string &Path() const { return path_; }
  // The newest good payload, or nullopt when there is none.
  std::optional<std::vector<UINT8>> Load();
  const StoreLoadReport &LastLoad() const { return lastLoad_; }
  // EFI_ACCESS_DENIED when the path is not a file. Once the new file is renamed into place the
  // save counts as done, even when the folder's fsync then fails (logged): the file holds the
  // new store, so the caller keeps it in memory too.
  EFI_STATUS Save(std::span<const UINT8> payload);

  // Test hook: the next Save writes only this many bytes of the temp file and fails as if the
  // machine died there (the temp file is left behind, the store file untouched).
  void FailNextSaveAfter(size_t bytes) { failAfter_ = bytes; }
  // Test hook: the folder's fsync after the next rename fails.
  void FailNextFolderSync() { failFolderSync_ = true; }

 private:
  std::optional<std::vector<UINT8>> Read(const std::string &path, bool *present);

  std::string path_;
  UINT32 kind_;
  StatusCodeLog &log_;
  std::optional<size_t> failAfter_;
  StoreLoadReport lastLoad_;
  bool unusable_ = false;
  bool failFolderSync_ = false;
};

}  // namespace vexo::host
