// UEFI variables: Get/Set/GetNextVariableName/QueryVariableInfo with the UEFI rules.
// Non-volatile variables are written to the store file after every change (atomically, see
// StoreFile); a write that fails leaves the variable as it was and reports EFI_DEVICE_ERROR.
// Authenticated writes are not offered: those attributes give EFI_UNSUPPORTED.
#pragma once

#include "StoreFile.h"

#include <uefi/Tables.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::host {

class StatusCodeLog;

class VariableStore {
 public:
  static constexpr UINT64 kNonVolatileBytes = 512 * 1024;
  static constexpr UINT64 kVolatileBytes = 256 * 1024;
  // Name (with its NUL) plus data of one variable.
  static constexpr UINT64 kMaxVariableBytes = 64 * 1024;

  // An empty path keeps non-volatile variables in memory only.
  VariableStore(const std::string &path, StatusCodeLog &log);

  EFI_STATUS Get(const CHAR16 *name, const EFI_GUID *guid, UINT32 *attributes, UINTN *dataSize, VOID *data) const;
  EFI_STATUS GetNextName(UINTN *nameSize, CHAR16 *name, EFI_GUID *guid) const;
  EFI_STATUS Set(const CHAR16 *name, const EFI_GUID *guid, UINT32 attributes, UINTN dataSize, const VOID *data);
  EFI_STATUS QueryInfo(UINT32 attributes, UINT64 *maximumStorage, UINT64 *remainingStorage,
                       UINT64 *maximumVariableSize) const;

  // Host-side access for tests and the simulator.
  EFI_STATUS Write(std::u16string_view name, const EFI_GUID &guid, UINT32 attributes, std::span<const UINT8> data);
  std::optional<std::vector<UINT8>> Read(std::u16string_view name, const EFI_GUID &guid) const;
  std::optional<UINT32> AttributesOf(std::u16string_view name, const EFI_GUID &guid) const;
  size_t Count() const { return variables_.size(); }
  // SetVariable calls that reached the store, whatever their outcome.
  size_t SetCalls() const { return setCalls_; }

  // What loading the store file found (Missing for a store kept in memory only).
  StoreLoadReport LoadReport() const;

  // Test hooks: the next store write stops after this many bytes, as if the machine died;
  // the next folder fsync after a write fails.
  void FailNextWriteAfter(size_t bytes);
  void FailNextFolderSync();

 private:
  struct Variable {
    std::u16string name;
    EFI_GUID guid;
    UINT32 attributes;
    std::vector<UINT8> data;
  };

  static std::optional<std::u16string_view> BoundedName(const CHAR16 *name, UINTN maxChars);
  const Variable *Find(std::u16string_view name, const EFI_GUID &guid) const;
  UINT64 UsedBytes(bool nonVolatile) const;
  EFI_STATUS Persist();
  std::vector<UINT8> Serialize() const;
  bool Deserialize(std::span<const UINT8> payload);

  StatusCodeLog &log_;
  std::unique_ptr<StoreFile> file_;
  std::vector<Variable> variables_;  // in creation order, which GetNextVariableName follows
  size_t setCalls_ = 0;
};

}  // namespace vexo::host
