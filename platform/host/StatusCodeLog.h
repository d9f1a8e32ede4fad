// Collects every status code reported through EFI_STATUS_CODE_PROTOCOL, plus the platform's own
// warnings, per Platform. Tests read the records or their text lines; VEXO_LOG=1 mirrors each
// line to stderr as it arrives.
#pragma once

#include <uefi/StatusCode.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexo::host {

struct StatusCodeRecord {
  EFI_STATUS_CODE_TYPE type = 0;
  EFI_STATUS_CODE_VALUE value = 0;
  UINT32 instance = 0;
  EFI_GUID callerId{};
  std::string text;  // debug text of a string-type data block, or the platform's own message
};

class StatusCodeLog {
 public:
  StatusCodeLog();

  EFI_STATUS Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, UINT32 instance,
                    const EFI_GUID *callerId, const EFI_STATUS_CODE_DATA *data);
  // A message of the platform itself, recorded as a debug code with no caller.
  void Warn(std::string text);

  const std::vector<StatusCodeRecord> &Records() const { return records_; }
  // One line per record: its text, or a description of the code when it carries none.
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { records_.clear(); }

  EFI_STATUS_CODE_PROTOCOL *Protocol() { return &protocol_; }

 private:
  static std::string Describe(const StatusCodeRecord &record);
  void Append(StatusCodeRecord record);

  std::vector<StatusCodeRecord> records_;
  EFI_STATUS_CODE_PROTOCOL protocol_{};
  bool mirror_ = false;
};

}  // namespace vexo::host
