/*
 * Reads and writes one checksummed payload through POSIX file calls. Save fills the header that
 * Read later checks field by field, so the two must change together. Load tries the main file and
 * then the previous generation, leaves its findings for LastLoad, and sets the flag that makes
 * later saves refuse a path that is not a file. Details of a failure go to the log, while callers
 * get a status or an empty optional.
 */
#include "StoreFile.h"

#include "Crc32.h"
#include "StatusCodeLog.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo::host {
namespace {

#pragma pack(push, 1)
// Written to disk as it lies in memory, so it is packed and its integers are in host byte order.
// The asserts below pin the layout; a change to it makes existing files unreadable unless kVersion
// and Read handle it.
struct StoreHeader {
  char magic[8];
  UINT32 version;
  UINT32 kind;
  UINT64 payloadSize;
  UINT32 payloadCrc;
  UINT32 headerCrc;  // over the bytes before this field
};
#pragma pack(pop)
static_assert(sizeof(StoreHeader) == 32);
static_assert(offsetof(StoreHeader, headerCrc) == 28);

constexpr char kMagic[8] = {'V', 'E', 'X', 'O', 'S', 'T', 'O', 'R'};

// write may take fewer bytes than offered, so the loop goes on from where it stopped. An
// interrupted call is repeated, and a result of 0 counts as failure so the loop cannot spin.
bool WriteAll(int fd, const UINT8 *data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= (size_t)n;
  }
  return true;
}

// Something is at the path and it is not a regular file.
bool NotAFile(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// A rename lasts through a power loss only once the folder itself is synced. A bare file name has
// an empty parent, so "." is opened instead.
bool SyncFolder(const std::string &path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

StoreFile::StoreFile(std::string path, UINT32 kind, StatusCodeLog &log) : path_(std::move(path)), kind_(kind), log_(log) {}

// With no payload returned, *present tells the two cases apart: true means a file was opened but
// its content was refused, false means it could not be opened.
std::optional<std::vector<UINT8>> StoreFile::Read(const std::string &path, bool *present) {
  *present = false;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    return std::nullopt;
  }
  *present = true;
  std::vector<UINT8> bytes;
  UINT8 chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both end the loop; content cut short fails the size check
    // below.
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // Stops reading a file that is already too large to be valid, whatever its header says.
    if (bytes.size() > sizeof(StoreHeader) + kMaxPayload) break;
  }
  ::close(fd);
  StoreHeader header;
  if (bytes.size() < sizeof(header)) {
    return std::nullopt;
  }
  std::memcpy(&header, bytes.data(), sizeof(header));
  // The payload size is capped before it is added to the header size, and the file must match the
  // sum exactly: a 100-byte payload needs a file of 132 bytes, with nothing missing or trailing.
  if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.version != kVersion || header.kind != kind_ ||
      header.headerCrc != Crc32(&header, offsetof(StoreHeader, headerCrc)) || header.payloadSize > kMaxPayload ||
      bytes.size() != sizeof(header) + header.payloadSize) {
    return std::nullopt;
  }
  std::vector<UINT8> payload(bytes.begin() + sizeof(header), bytes.end());
  if (Crc32(payload.data(), payload.size()) != header.payloadCrc) {
    return std::nullopt;
  }
  return payload;
}

std::optional<std::vector<UINT8>> StoreFile::Load() {
  // Starts from Missing, which stays the result when neither generation exists.
  lastLoad_ = {};
  unusable_ = NotAFile(path_);
  if (unusable_) {
    lastLoad_.result = StoreLoadResult::Unusable;
    log_.Warn("store " + path_ + " is not a file; it is left alone and nothing is stored");
    return std::nullopt;
  }
  bool present = false;
  if (auto payload = Read(path_, &present)) {
    lastLoad_.result = StoreLoadResult::Loaded;
    return payload;
  }
  if (present) {
    lastLoad_.damagedCopy = path_ + ".corrupt";
    log_.Warn("store file " + path_ + " is corrupt; kept as .corrupt, loading the previous generation");
    // Taking the error code keeps a failed rename from throwing, so the previous generation is
    // still tried.
    std::error_code ignored;
    std::filesystem::rename(path_, lastLoad_.damagedCopy, ignored);
  }
  bool previousPresent = false;
  auto previous = Read(path_ + ".prev", &previousPresent);
  if (!previous && previousPresent) {
    log_.Warn("previous store generation " + path_ + ".prev is corrupt too; starting empty");
  }
  if (previous) {
    // A good previous generation counts as Recovered only if a damaged main file was found; when
    // the main file is merely absent it is Loaded.
    lastLoad_.result = present ? StoreLoadResult::Recovered : StoreLoadResult::Loaded;
  } else if (present || previousPresent) {
    lastLoad_.result = StoreLoadResult::Lost;
  }
  return previous;
}

EFI_STATUS StoreFile::Save(std::span<const UINT8> payload) {
  if (payload.size() > kMaxPayload) {
    return EFI_OUT_OF_RESOURCES;
  }
  // The flag from Load holds until the next Load, even if the path has become usable since; the
  // second test catches a path that changed after loading.
  if (unusable_ || NotAFile(path_)) {
    return EFI_ACCESS_DENIED;
  }
  StoreHeader header{};
  std::memcpy(header.magic, kMagic, sizeof(kMagic));
  header.version = kVersion;
  header.kind = kind_;
  header.payloadSize = payload.size();
  header.payloadCrc = Crc32(payload.data(), payload.size());
  // Computed last because it covers the fields set above; changing one of them afterwards would
  // make Read refuse the file.
  header.headerCrc = Crc32(&header, offsetof(StoreHeader, headerCrc));
  std::vector<UINT8> bytes(sizeof(header) + payload.size());
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::copy(payload.begin(), payload.end(), bytes.begin() + sizeof(header));

  const std::string temp = path_ + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_.Warn("cannot create " + temp + ": " + std::strerror(errno));
    return EFI_DEVICE_ERROR;
  }
  if (failAfter_) {
    // The hook is cleared as it fires, so the next save is a normal one. A count beyond the file's
    // size writes the whole temp file but still fails.
    size_t partial = *failAfter_ < bytes.size() ? *failAfter_ : bytes.size();
    failAfter_.reset();
    WriteAll(fd, bytes.data(), partial);
    ::close(fd);
    log_.Warn("store write to " + temp + " interrupted (simulated)");
    return EFI_DEVICE_ERROR;
  }
  // The data must be on disk before the rename, or a power loss could leave the final name on
  // incomplete content.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close stands on the left of the && so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    log_.Warn("cannot write " + temp + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return EFI_DEVICE_ERROR;
  }
  // The previous generation is a second link to the current file, so the path always names a
  // complete store while the new one is renamed over it.
  const std::string previous = path_ + ".prev";
  // The first save has no current file to keep. The old link is removed first because link refuses
  // an existing name; if linking fails, the save still goes on without a previous generation.
  if (::access(path_.c_str(), F_OK) == 0) {
    ::unlink(previous.c_str());
    if (::link(path_.c_str(), previous.c_str()) != 0) {
      log_.Warn("cannot keep the previous generation of " + path_ + ": " + std::strerror(errno));
    }
  }
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    log_.Warn("cannot replace " + path_ + ": " + std::strerror(errno));
    return EFI_DEVICE_ERROR;
  }
  // With the hook set, the short circuit skips the real sync.
  const bool synced = !failFolderSync_ && SyncFolder(path_);
  failFolderSync_ = false;
  if (!synced) {
    log_.Warn("cannot sync the folder of " + path_ + ": the new store is in place but may not survive a power loss");
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::host
