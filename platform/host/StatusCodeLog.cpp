/*
 * Gathers reported status codes and the platform's own warnings into one list in order of arrival.
 * A report enters through the protocol thunk, which finds the current platform's log; Report
 * copies what it needs into a record and Append stores it, and Warn ends in the same step. Lines,
 * Contains and Count read the records through Describe, so a search sees the same text that Lines
 * returns.
 */
#include "StatusCodeLog.h"

#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexo::host {
namespace {

// The protocol carries no This pointer, so reports go to the current platform's log.
EFI_STATUS EFIAPI ReportStatusCodeThunk(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value,
                                        UINT32 Instance, EFI_GUID *CallerId, EFI_STATUS_CODE_DATA *Data) {
  Platform *platform = Platform::Current();
  if (platform == nullptr) {
    return EFI_NOT_READY;
  }
  return platform->StatusCodes().Report(Type, Value, Instance, CallerId, Data);
}

// Longest debug text kept from one report.
constexpr size_t kMaxTextBytes = 4096;

}  // namespace

StatusCodeLog::StatusCodeLog() {
  protocol_.ReportStatusCode = ReportStatusCodeThunk;
  const char *env = std::getenv("VEXO_LOG");
  // Read once per log: changing the variable later has no effect on this object, and values other
  // than exactly "1" leave the mirror off.
  mirror_ = env != nullptr && std::strcmp(env, "1") == 0;
}

EFI_STATUS StatusCodeLog::Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, UINT32 instance,
                                 const EFI_GUID *callerId, const EFI_STATUS_CODE_DATA *data) {
  StatusCodeRecord record;
  record.type = type;
  record.value = value;
  record.instance = instance;
  if (callerId != nullptr) {
    record.callerId = *callerId;
  }
  // Other data types, or a header shorter than the structure, leave the text empty; the record is
  // still kept and Describe falls back to the code.
  if (data != nullptr && data->HeaderSize >= sizeof(EFI_STATUS_CODE_DATA) &&
      data->Type == EFI_STATUS_CODE_DATA_TYPE_STRING_GUID) {
    // The text follows the header and is bounded by the block's Size, NUL or not.
    const char *text = reinterpret_cast<const char *>(data) + data->HeaderSize;
    // A Size of 10 reads at most 10 bytes, and one of 5000 is cut to 4096.
    size_t limit = data->Size < kMaxTextBytes ? data->Size : kMaxTextBytes;
    record.text.assign(text, strnlen(text, limit));
    // Each record is shown as a line of its own, so "ready\r\n" is kept as "ready". A text of line
    // breaks alone becomes empty.
    while (!record.text.empty() && (record.text.back() == '\n' || record.text.back() == '\r')) {
      record.text.pop_back();
    }
  }
  Append(std::move(record));
  return EFI_SUCCESS;
}

void StatusCodeLog::Warn(std::string text) {
  StatusCodeRecord record;
  record.type = EFI_DEBUG_CODE;
  record.text = "platform: " + std::move(text);
  Append(std::move(record));
}

void StatusCodeLog::Append(StatusCodeRecord record) {
  // Printing comes first because the record is moved from below.
  if (mirror_) {
    std::fprintf(stderr, "[vexo] %s\n", Describe(record).c_str());
  }
  records_.push_back(std::move(record));
}

std::string StatusCodeLog::Describe(const StatusCodeRecord &record) {
  if (!record.text.empty()) {
    return record.text;
  }
  static constexpr const char *kKinds[] = {"code", "progress", "error", "debug"};
  // The masked value picks the word, 2 giving "error"; values past the table read as "code". The
  // line still prints the whole type.
  UINT32 kind = record.type & EFI_STATUS_CODE_TYPE_MASK;
  char guid[GUID_STRING_LENGTH + 1];
  FormatGuid(record.callerId, guid, sizeof(guid));
  char line[160];
  std::snprintf(line, sizeof(line), "%s 0x%08X type 0x%08X instance %u caller %s",
                kind < 4 ? kKinds[kind] : "code", record.value, record.type, record.instance, guid);
  return line;
}

std::vector<std::string> StatusCodeLog::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(records_.size());
  for (const auto &record : records_) {
    lines.push_back(Describe(record));
  }
  return lines;
}

bool StatusCodeLog::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts records, not occurrences: a line holding the fragment twice adds one. An empty fragment
// matches every record.
size_t StatusCodeLog::Count(std::string_view fragment) const {
  size_t count = 0;
  for (const auto &record : records_) {
    if (Describe(record).find(fragment) != std::string::npos) {
      ++count;
    }
  }
  return count;
}

}  // namespace vexo::host
