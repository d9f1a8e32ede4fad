/*
 * Implements the UEFI file protocol calls on top of POSIX files. OpenVolume hands out a root
 * handle, Open resolves a name relative to an existing handle and NewFile registers the result,
 * and the other calls look their handle up again through FromProtocol before touching it. A handle
 * is known by its path components as well as its descriptor: data goes through the descriptor,
 * while file information, deletion and renaming go through the path. Each volume owns its handles
 * in files_, and a process-wide map shared by the volumes decides which protocol pointers are
 * still valid.
 */
#include "storage/FolderFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib/Utf16.h"

namespace vexo::host {

// State behind one open handle. The caller sees just the address of the protocol member, which is
// also the key in OpenHandles().
struct FolderFileSystem::File {
  EFI_FILE_PROTOCOL protocol;
  FolderFileSystem *fs;
  std::vector<std::string> components;  // host names from the root
  bool directory;
  // Follows the mode the handle was opened with; Write, Flush and size changes check it.
  bool writable;
  int fd;  // -1 for directories
  // Kept here and not in the descriptor, because reads and writes use pread and pwrite with an
  // explicit offset.
  UINT64 position = 0;
  std::vector<std::string> listing;  // directory snapshot, taken at the first read from position 0
  // Index into listing of the entry the next directory read returns. It moves on only after a
  // successful read.
  size_t nextEntry = 0;
  bool listed = false;
};

// Result of a path walk. When missing is empty, components names an existing entry; otherwise it
// names the existing parent folder, and components plus missing is the path that could be created.
struct FolderFileSystem::Resolved {
  std::vector<std::string> components;  // existing part
  std::string missing;                  // last component when it does not exist (UTF-8)
  bool isDirectory = false;
};

namespace {

// Every handle given out, so a stale or foreign This is refused instead of followed.
std::unordered_map<EFI_FILE_PROTOCOL *, FolderFileSystem::File *> &OpenHandles() {
  // One map for the whole process, since the protocol callbacks are static and get nothing but a
  // pointer to start from.
  static std::unordered_map<EFI_FILE_PROTOCOL *, FolderFileSystem::File *> handles;
  return handles;
}

// Folds ASCII letters only, so "boot" becomes "BOOT" while accented letters must match exactly.
std::u16string Fold(std::u16string s) {
  for (auto &c : s) {
    if (c >= u'a' && c <= u'z') c = (CHAR16)(c - u'a' + u'A');
  }
  return s;
}

// Resolve tests the whole name with this before splitting it, so a '/' cannot slip into a
// component and be read by the host as a separator.
bool IsHostPathCharacter(CHAR16 c) { return c == u'/' || c == u':' || c < 0x20; }

// Breaks the time down in UTC. struct tm counts years from 1900 and months from 0, so tm_year 124
// with tm_mon 0 becomes year 2024, month 1.
EFI_TIME ToEfiTime(time_t t) {
  struct tm tm {};
  gmtime_r(&t, &tm);
  EFI_TIME e{};
  e.Year = (UINT16)(tm.tm_year + 1900);
  e.Month = (UINT8)(tm.tm_mon + 1);
  e.Day = (UINT8)tm.tm_mday;
  e.Hour = (UINT8)tm.tm_hour;
  e.Minute = (UINT8)tm.tm_min;
  e.Second = (UINT8)tm.tm_sec;
  e.TimeZone = EFI_UNSPECIFIED_TIMEZONE;
  return e;
}

// Maps a host errno to the nearest EFI status; any value not listed becomes EFI_DEVICE_ERROR.
// Callers must pass errno straight after the failing call, before anything else can change it.
EFI_STATUS ErrnoStatus(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: return EFI_NOT_FOUND;
    case EACCES: case EPERM: case EEXIST: case ENOTEMPTY: return EFI_ACCESS_DENIED;
    case EROFS: return EFI_WRITE_PROTECTED;
    case ENOSPC: case EDQUOT: return EFI_VOLUME_FULL;
    default: return EFI_DEVICE_ERROR;
  }
}

// A CHAR16 text inside a caller's record, bounded by the bytes that remain.
std::u16string BoundedText(const UINT8 *p, UINTN bytes) {
  std::u16string s;
  // Text ends at a zero character or when fewer than two bytes remain, so no terminator is
  // required: 5 bytes without a zero give two characters and the odd byte is ignored. The memcpy
  // allows for a record that is not aligned for CHAR16.
  for (UINTN off = 0; off + sizeof(CHAR16) <= bytes; off += sizeof(CHAR16)) {
    CHAR16 c;
    std::memcpy(&c, p + off, sizeof(c));
    if (c == 0) return s;
    s += c;
  }
  return s;
}

}  // namespace

// The root must already be canonical, as Create makes it, because InsideRoot compares it with
// realpath results as plain text.
FolderFileSystem::FolderFileSystem(std::string root, const FolderVolumeSettings &settings)
    : root_(std::move(root)), settings_(settings) {
  box_.protocol.Revision = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION;
  box_.protocol.OpenVolume = OpenVolume;
  box_.owner = this;
}

// Handles the caller left open are closed here and dropped from the shared map, so a later call
// with such a pointer fails the lookup and never reaches freed memory.
FolderFileSystem::~FolderFileSystem() {
  for (auto &[file, owned] : files_) {
    OpenHandles().erase(&file->protocol);
    if (file->fd >= 0) ::close(file->fd);
  }
}

EFI_STATUS FolderFileSystem::Create(const std::string &folder, const FolderVolumeSettings &settings,
                                    std::unique_ptr<FolderFileSystem> *out) {
  char resolved[PATH_MAX];
  struct stat st {};
  if (out == nullptr) return EFI_INVALID_PARAMETER;
  if (realpath(folder.c_str(), resolved) == nullptr || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    return EFI_NOT_FOUND;
  }
  // The constructor is private, which rules out std::make_unique here.
  out->reset(new FolderFileSystem(resolved, settings));
  return EFI_SUCCESS;
}

// A configured size wins; otherwise the size of the host file system holding the folder is used,
// or 0 when it cannot be queried.
UINT64 FolderFileSystem::VolumeSize() const {
  if (settings_.volumeSize != 0) return settings_.volumeSize;
  struct statvfs vfs {};
  if (statvfs(root_.c_str(), &vfs) != 0) return 0;
  return (UINT64)vfs.f_blocks * vfs.f_frsize;
}

// Joins the components as they are, without checking them. An empty list gives the root itself.
std::string FolderFileSystem::HostPath(const std::vector<std::string> &components) const {
  std::string path = root_;
  for (const auto &c : components) path += "/" + c;
  return path;
}

// Follows symbolic links through realpath, so the path has to exist: a dangling link or a missing
// entry gives false.
bool FolderFileSystem::InsideRoot(const std::string &hostPath) const {
  char resolved[PATH_MAX];
  if (realpath(hostPath.c_str(), resolved) == nullptr) return false;
  std::string r = resolved;
  // The '/' test stops a sibling with the same prefix: with root "/srv/vol", the path
  // "/srv/volume" matches the first 8 characters but has 'u' at index 8.
  return r == root_ || (r.size() > root_.size() && r.compare(0, root_.size(), root_) == 0 && r[root_.size()] == '/');
}

EFI_STATUS FolderFileSystem::ListDirectory(const std::vector<std::string> &components,
                                           std::vector<std::string> *names, bool withEscapes) const {
  std::string dirPath = HostPath(components);
  DIR *dir = opendir(dirPath.c_str());
  if (dir == nullptr) return ErrnoStatus(errno);
  names->clear();
  while (struct dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!withEscapes && !InsideRoot(dirPath + "/" + name)) continue;  // dangling links, links out of the folder
    names->push_back(name);
  }
  closedir(dir);
  // readdir gives no useful order. Sorting makes directory reads repeatable and also fixes which
  // entry Resolve picks when several differ only in case.
  std::sort(names->begin(), names->end());
  return EFI_SUCCESS;
}

// Walks name from base (or from the root for a leading '\'), matching each component
// case-insensitively against the host entries.
EFI_STATUS FolderFileSystem::Resolve(const std::vector<std::string> &base, const std::u16string &name,
                                     Resolved *out) const {
  for (CHAR16 c : name) {
    if (IsHostPathCharacter(c)) return EFI_ACCESS_DENIED;
  }
  std::vector<std::u16string> parts;
  std::u16string part;
  // The extra '\' flushes the last component inside the loop. Empty and "." components are
  // dropped, so "\EFI\\.\BOOT" gives "EFI" and "BOOT".
  for (CHAR16 c : name + u"\\") {
    if (c != u'\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != u".") parts.push_back(part);
    part.clear();
  }
  // A leading '\' starts from the root, and an empty component list is how the root is written.
  std::vector<std::string> components = (!name.empty() && name[0] == u'\\') ? std::vector<std::string>{} : base;
  out->missing.clear();
  // Only the last component may be missing. Once one is recorded, a further component ends the
  // walk, even "..": "nosuch\..\a" is not found when "nosuch" does not exist.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!out->missing.empty()) return EFI_NOT_FOUND;  // a folder on the way does not exist
    if (parts[i] == u"..") {
      if (components.empty()) return EFI_ACCESS_DENIED;
      components.pop_back();
      continue;
    }
    std::vector<std::string> entries;
    EFI_STATUS status = ListDirectory(components, &entries, true);
    // A folder that cannot be listed for any reason other than access counts as not found.
    if (EFI_ERROR(status)) return status == EFI_ACCESS_DENIED ? status : EFI_NOT_FOUND;
    std::u16string wanted = Fold(parts[i]);
    const std::string *match = nullptr;
    for (const auto &entry : entries) {
      std::u16string entry16 = Utf8ToUtf16(entry);
      // An exact match wins at once; otherwise the first entry equal after folding is kept. With
      // "BOOT.EFI" and "boot.efi" both present, "Boot.efi" picks "BOOT.EFI", which sorts first.
      if (entry16 == parts[i]) {
        match = &entry;
        break;
      }
      if (match == nullptr && Fold(entry16) == wanted) match = &entry;
    }
    if (match == nullptr) {
      out->missing = Utf16ToUtf8(parts[i]);
      continue;
    }
    // The host's spelling is stored, not the caller's, because the host file system may be
    // case-sensitive.
    components.push_back(*match);
    if (!InsideRoot(HostPath(components))) return EFI_ACCESS_DENIED;
    struct stat st {};
    // Components before the last must be folders; the last may be a file, and its type is reported
    // through isDirectory.
    if (i + 1 < parts.size() && (stat(HostPath(components).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      return EFI_NOT_FOUND;
    }
  }
  // Repeated for the final path because the loop checks only components it adds: an empty name,
  // "." or a walk ending in ".." arrives here without such a check.
  std::string existing = HostPath(components);
  if (!InsideRoot(existing)) return EFI_ACCESS_DENIED;
  struct stat st {};
  if (stat(existing.c_str(), &st) != 0) return EFI_NOT_FOUND;
  // A new entry can only be placed in a folder.
  if (!out->missing.empty() && !S_ISDIR(st.st_mode)) return EFI_NOT_FOUND;
  out->components = std::move(components);
  out->isDirectory = S_ISDIR(st.st_mode);
  return EFI_SUCCESS;
}

// Takes over fd, which CloseFile or the destructor closes later; folders pass -1.
EFI_STATUS FolderFileSystem::NewFile(std::vector<std::string> components, bool directory, bool writable, int fd,
                                     EFI_FILE_PROTOCOL **out) {
  auto file = std::make_unique<File>();
  // The order of the initialisers must follow the member order of EFI_FILE_PROTOCOL. The last
  // three slots are the token-based read, write and flush, which share one stub.
  file->protocol = EFI_FILE_PROTOCOL{EFI_FILE_PROTOCOL_REVISION, Open, Close, Delete, Read, Write, GetPosition,
                                     SetPosition, GetInfo, SetInfo, Flush, OpenEx, TokenUnsupported,
                                     TokenUnsupported, TokenUnsupported};
  file->fs = this;
  file->components = std::move(components);
  file->directory = directory;
  file->writable = writable;
  file->fd = fd;
  // The address is taken before ownership moves into files_. The File itself stays put on the heap
  // even when the map rehashes, so the protocol pointer handed out remains stable until the handle
  // is closed.
  File *raw = file.get();
  files_.emplace(raw, std::move(file));
  OpenHandles().emplace(&raw->protocol, raw);
  *out = &raw->protocol;
  return EFI_SUCCESS;
}

// The map entry goes first because its key is read from the File; erasing from files_ then frees
// it, so callers must not use file afterwards.
void FolderFileSystem::CloseFile(File *file) {
  OpenHandles().erase(&file->protocol);
  if (file->fd >= 0) ::close(file->fd);
  files_.erase(file);
}

// Compares the pointer value only and does not dereference it, so a stale pointer yields nullptr
// here instead of a read of freed memory.
FolderFileSystem::File *FolderFileSystem::FromProtocol(EFI_FILE_PROTOCOL *This) {
  auto it = OpenHandles().find(This);
  return it == OpenHandles().end() ? nullptr : it->second;
}

EFI_STATUS EFIAPI FolderFileSystem::OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root) {
  if (This == nullptr || Root == nullptr) return EFI_INVALID_PARAMETER;
  // The cast works because protocol is the first member of Box, which puts both at the same
  // address. Keep it first.
  auto *fs = reinterpret_cast<Box *>(This)->owner;
  // Each call makes a separate root handle that needs its own Close.
  return fs->NewFile({}, true, !fs->settings_.readOnly, -1, Root);
}

EFI_STATUS EFIAPI FolderFileSystem::Open(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle, CHAR16 *FileName,
                                         UINT64 OpenMode, UINT64 Attributes) {
  File *self = FromProtocol(This);
  if (self == nullptr || NewHandle == nullptr || FileName == nullptr) return EFI_INVALID_PARAMETER;
  const bool write = OpenMode & EFI_FILE_MODE_WRITE, create = OpenMode & EFI_FILE_MODE_CREATE;
  // Exactly three mode combinations are accepted: read, read with write, and all three. Create
  // without write is refused, for example.
  if (OpenMode != EFI_FILE_MODE_READ && OpenMode != (EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE) &&
      OpenMode != (EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Attributes & ~EFI_FILE_VALID_ATTR) return EFI_INVALID_PARAMETER;
  FolderFileSystem *fs = self->fs;
  if (write && fs->settings_.readOnly) return EFI_WRITE_PROTECTED;
  *NewHandle = nullptr;
  // Names longer than a FAT path are not ours to look at.
  std::u16string name(FileName, StrnLen16(FileName, 4096));
  Resolved r;
  // Names are relative to the handle when it is a folder and to its parent when it is a file. The
  // root is a folder, so a file handle has at least one component to strip.
  EFI_STATUS status = fs->Resolve(self->directory ? self->components : std::vector<std::string>(self->components.begin(), self->components.end() - 1), name, &r);
  if (EFI_ERROR(status)) return status;
  // Creation applies only to a missing last component. With the create mode on an existing entry,
  // that entry is opened with its contents intact and Attributes has no effect.
  if (!r.missing.empty()) {
    if (!create) return EFI_NOT_FOUND;
    r.components.push_back(r.missing);
    std::string path = fs->HostPath(r.components);
    if (Attributes & EFI_FILE_DIRECTORY) {
      if (mkdir(path.c_str(), 0755) != 0) return ErrnoStatus(errno);
      return fs->NewFile(std::move(r.components), true, true, -1, NewHandle);
    }
    // O_EXCL makes creation fail if the entry has appeared since Resolve looked; EEXIST then
    // reaches the caller as EFI_ACCESS_DENIED.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoStatus(errno);
    return fs->NewFile(std::move(r.components), false, true, fd, NewHandle);
  }
  if (r.isDirectory) return fs->NewFile(std::move(r.components), true, write, -1, NewHandle);
  int fd = ::open(fs->HostPath(r.components).c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus(errno);
  return fs->NewFile(std::move(r.components), false, write, fd, NewHandle);
}

// Asynchronous open is not offered, but a bad handle is still reported as such before the missing
// feature.
EFI_STATUS EFIAPI FolderFileSystem::OpenEx(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **, CHAR16 *, UINT64, UINT64,
                                           EFI_FILE_IO_TOKEN *) {
  return FromProtocol(This) ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI FolderFileSystem::TokenUnsupported(EFI_FILE_PROTOCOL *This, EFI_FILE_IO_TOKEN *) {
  return FromProtocol(This) ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI FolderFileSystem::Close(EFI_FILE_PROTOCOL *This) {
  File *file = FromProtocol(This);
  if (file == nullptr) return EFI_INVALID_PARAMETER;
  file->fs->CloseFile(file);
  return EFI_SUCCESS;
}

// Always closes the handle; EFI_WARN_DELETE_FAILURE when the entry stays (the root, a folder
// that is not empty, a read-only volume).
EFI_STATUS EFIAPI FolderFileSystem::Delete(EFI_FILE_PROTOCOL *This) {
  File *file = FromProtocol(This);
  if (file == nullptr) return EFI_INVALID_PARAMETER;
  // fs is taken out first because CloseFile frees file.
  FolderFileSystem *fs = file->fs;
  bool removed = false;
  if (!file->components.empty() && !fs->settings_.readOnly) {
    std::string path = fs->HostPath(file->components);
    // The host needs different calls for folders and files, and rmdir refuses a folder that still
    // has entries.
    removed = (file->directory ? rmdir(path.c_str()) : unlink(path.c_str())) == 0;
  }
  fs->CloseFile(file);
  return removed ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
}

EFI_STATUS EFIAPI FolderFileSystem::Read(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer) {
  File *file = FromProtocol(This);
  if (file == nullptr || BufferSize == nullptr || (*BufferSize != 0 && Buffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (file->directory) return file->fs->ReadDirectory(file, BufferSize, Buffer);
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return EFI_DEVICE_ERROR;
  // A position exactly at the end is allowed and reads 0 bytes with success, which is the
  // end-of-file signal; one beyond the end is an error.
  if (file->position > (UINT64)st.st_size) return EFI_DEVICE_ERROR;
  // Limits the request to what the file holds: with size 100, position 90 and a 32-byte buffer, 10
  // bytes are read and the position becomes 100.
  UINTN want = std::min<UINT64>(*BufferSize, (UINT64)st.st_size - file->position);
  UINTN done = 0;
  // pread may return less than asked or be interrupted, so it repeats. If the file shrinks
  // meanwhile, pread gives 0, the loop stops and the short count is returned with an error.
  while (done < want) {
    ssize_t n = pread(file->fd, (UINT8 *)Buffer + done, want - done, (off_t)(file->position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (UINTN)n;
  }
  file->position += done;
  *BufferSize = done;
  return done == want ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

// Returns one entry per call as an EFI_FILE_INFO record. The listing is a snapshot, so entries
// added later show up only after SetPosition(0).
EFI_STATUS FolderFileSystem::ReadDirectory(File *file, UINTN *bufferSize, VOID *buffer) {
  if (!file->listed) {
    std::vector<std::string> names;
    EFI_STATUS status = ListDirectory(file->components, &names);
    if (EFI_ERROR(status)) return EFI_DEVICE_ERROR;
    file->listing.clear();
    if (!file->components.empty()) file->listing = {".", ".."};
    file->listing.insert(file->listing.end(), names.begin(), names.end());
    file->nextEntry = 0;
    file->listed = true;
  }
  // A size of 0 with success marks the end of the folder.
  if (file->nextEntry >= file->listing.size()) {
    *bufferSize = 0;
    return EFI_SUCCESS;
  }
  // "." and ".." describe this folder and its parent.
  const std::string &name = file->listing[file->nextEntry];
  // FileInfo overwrites *bufferSize, and the dot entries need the caller's original size again
  // below.
  const UINTN callerSize = *bufferSize;
  // A temporary that is never registered; FileInfo needs only its components.
  File entry{};
  entry.fs = this;
  entry.components = file->components;
  if (name == "..") {
    // The listing holds ".." only below the root, so there is a component to remove.
    entry.components.pop_back();
  } else if (name != ".") {
    entry.components.push_back(name);
  }
  EFI_STATUS status = FileInfo(&entry, bufferSize, buffer);
  // FileInfo has filled in the folder's real name, which is replaced by the dot name. That can
  // need more room: for ".." in a folder directly below the root, FileInfo asks for 2 name bytes
  // (the root's name is empty), while ".." takes 6.
  if (status == EFI_SUCCESS && (name == "." || name == "..")) {
    auto *info = static_cast<EFI_FILE_INFO *>(buffer);
    UINTN nameBytes = (name.size() + 1) * sizeof(CHAR16);
    if (callerSize < SIZE_OF_EFI_FILE_INFO + nameBytes) {
      *bufferSize = SIZE_OF_EFI_FILE_INFO + nameBytes;
      return EFI_BUFFER_TOO_SMALL;
    }
    AsciiToUtf16(info->FileName, name.size() + 1, name.c_str());
    info->Size = *bufferSize = SIZE_OF_EFI_FILE_INFO + nameBytes;
  }
  // A buffer that was too small leaves the index alone, so the retry gets the same entry.
  if (status == EFI_SUCCESS) ++file->nextEntry;
  return status;
}

EFI_STATUS EFIAPI FolderFileSystem::Write(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer) {
  File *file = FromProtocol(This);
  if (file == nullptr || BufferSize == nullptr || (*BufferSize != 0 && Buffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (file->directory) return EFI_UNSUPPORTED;
  if (file->fs->settings_.readOnly) return EFI_WRITE_PROTECTED;
  if (!file->writable) return EFI_ACCESS_DENIED;
  UINTN done = 0;
  EFI_STATUS status = EFI_SUCCESS;
  while (done < *BufferSize) {
    ssize_t n = pwrite(file->fd, (const UINT8 *)Buffer + done, *BufferSize - done, (off_t)(file->position + done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also ends the loop, which would otherwise repeat without progress.
    if (n <= 0) {
      status = n < 0 ? ErrnoStatus(errno) : EFI_DEVICE_ERROR;
      break;
    }
    done += (UINTN)n;
  }
  // Bytes written before an error still count: the position moves past them and *BufferSize
  // reports them along with the error status.
  file->position += done;
  *BufferSize = done;
  return status;
}

EFI_STATUS EFIAPI FolderFileSystem::GetPosition(EFI_FILE_PROTOCOL *This, UINT64 *Position) {
  File *file = FromProtocol(This);
  if (file == nullptr || Position == nullptr) return EFI_INVALID_PARAMETER;
  if (file->directory) return EFI_UNSUPPORTED;
  *Position = file->position;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FolderFileSystem::SetPosition(EFI_FILE_PROTOCOL *This, UINT64 Position) {
  File *file = FromProtocol(This);
  if (file == nullptr) return EFI_INVALID_PARAMETER;
  if (file->directory) {
    if (Position != 0) return EFI_UNSUPPORTED;
    file->listed = false;  // the next read lists the folder afresh
    return EFI_SUCCESS;
  }
  // All bits set is the UEFI request to seek to the end of the file. Other values are stored
  // unchecked, so a position past the end shows up at the next Read, while a Write there extends
  // the file.
  if (Position == ~0ULL) {
    struct stat st {};
    if (fstat(file->fd, &st) != 0) return EFI_DEVICE_ERROR;
    Position = (UINT64)st.st_size;
  }
  file->position = Position;
  return EFI_SUCCESS;
}

EFI_STATUS FolderFileSystem::FileInfo(const File *file, UINTN *bufferSize, VOID *buffer) const {
  struct stat st {};
  if (stat(HostPath(file->components).c_str(), &st) != 0) return EFI_DEVICE_ERROR;
  std::u16string name = file->components.empty() ? u"" : Utf8ToUtf16(file->components.back());
  // The record is the fixed header plus the name and its terminator: "A.TXT" adds (5 + 1) * 2 = 12
  // bytes. A caller can pass size 0 to learn the amount.
  UINTN needed = SIZE_OF_EFI_FILE_INFO + (name.size() + 1) * sizeof(CHAR16);
  if (*bufferSize < needed || buffer == nullptr) {
    *bufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  auto *info = static_cast<EFI_FILE_INFO *>(buffer);
  std::memset(info, 0, needed);
  const bool directory = S_ISDIR(st.st_mode);
  info->Size = needed;
  info->FileSize = directory ? 0 : (UINT64)st.st_size;
  // A cluster size of 0 would divide by zero below, so 1 is used and the physical size equals the
  // file size.
  UINT64 cluster = settings_.clusterSize ? settings_.clusterSize : 1;
  // Rounds up to whole clusters: 5000 bytes with 4096-byte clusters give 8192, and an empty file
  // stays 0.
  info->PhysicalSize = (info->FileSize + cluster - 1) / cluster * cluster;
  // st_ctime is the last status change of the host file; POSIX stat has no creation time to offer.
  info->CreateTime = ToEfiTime(st.st_ctime);
  info->LastAccessTime = ToEfiTime(st.st_atime);
  info->ModificationTime = ToEfiTime(st.st_mtime);
  info->Attribute = directory ? EFI_FILE_DIRECTORY : EFI_FILE_ARCHIVE;
  if (settings_.readOnly || access(HostPath(file->components).c_str(), W_OK) != 0) info->Attribute |= EFI_FILE_READ_ONLY;
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(CHAR16));
  *bufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS FolderFileSystem::SystemInfo(UINTN *bufferSize, VOID *buffer) const {
  UINTN needed = SIZE_OF_EFI_FILE_SYSTEM_INFO + (settings_.label.size() + 1) * sizeof(CHAR16);
  if (*bufferSize < needed || buffer == nullptr) {
    *bufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  auto *info = static_cast<EFI_FILE_SYSTEM_INFO *>(buffer);
  std::memset(info, 0, needed);
  info->Size = needed;
  info->ReadOnly = settings_.readOnly;
  info->VolumeSize = VolumeSize();
  struct statvfs vfs {};
  UINT64 free = statvfs(root_.c_str(), &vfs) == 0 ? (UINT64)vfs.f_bavail * vfs.f_frsize : 0;
  // The host may have more room than a configured volume size, so free space is capped: 50 GiB
  // free on a volume set to 1 GiB is reported as 1 GiB.
  info->FreeSpace = std::min(free, info->VolumeSize);
  info->BlockSize = settings_.clusterSize;
  std::memcpy(info->VolumeLabel, settings_.label.c_str(), (settings_.label.size() + 1) * sizeof(CHAR16));
  *bufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FolderFileSystem::GetInfo(EFI_FILE_PROTOCOL *This, EFI_GUID *InformationType, UINTN *BufferSize,
                                            VOID *Buffer) {
  File *file = FromProtocol(This);
  if (file == nullptr || InformationType == nullptr || BufferSize == nullptr) return EFI_INVALID_PARAMETER;
  FolderFileSystem *fs = file->fs;
  if (*InformationType == EFI_FILE_INFO_ID) return fs->FileInfo(file, BufferSize, Buffer);
  if (*InformationType == EFI_FILE_SYSTEM_INFO_ID) return fs->SystemInfo(BufferSize, Buffer);
  // This type returns the bare label with its terminator, without a header.
  if (*InformationType == EFI_FILE_SYSTEM_VOLUME_LABEL_ID) {
    UINTN needed = (fs->settings_.label.size() + 1) * sizeof(CHAR16);
    if (*BufferSize < needed || Buffer == nullptr) {
      *BufferSize = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Buffer, fs->settings_.label.c_str(), needed);
    *BufferSize = needed;
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

// Size changes (truncate or extend) and renames inside the volume; times and attributes other
// than the directory bit are accepted and not kept.
EFI_STATUS FolderFileSystem::SetFileInfo(File *file, UINTN bufferSize, const VOID *buffer) {
  if (bufferSize < SIZE_OF_EFI_FILE_INFO + sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
  EFI_FILE_INFO head;
  // Only the fixed part is copied, into an aligned local. The name stays in the caller's buffer
  // and is read below, bounded by head.Size.
  std::memcpy(&head, buffer, SIZE_OF_EFI_FILE_INFO);
  if (head.Size < SIZE_OF_EFI_FILE_INFO + sizeof(CHAR16) || head.Size > bufferSize) return EFI_BAD_BUFFER_SIZE;
  if (head.Attribute & ~EFI_FILE_VALID_ATTR) return EFI_INVALID_PARAMETER;
  // The directory bit must match the handle, as an entry cannot change between file and folder.
  if (((head.Attribute & EFI_FILE_DIRECTORY) != 0) != file->directory) return EFI_ACCESS_DENIED;
  std::u16string name = BoundedText((const UINT8 *)buffer + SIZE_OF_EFI_FILE_INFO, head.Size - SIZE_OF_EFI_FILE_INFO);
  if (name.empty()) return EFI_INVALID_PARAMETER;

  std::u16string current = file->components.empty() ? u"" : Utf8ToUtf16(file->components.back());
  std::vector<std::string> target;
  if (name != current) {
    if (file->components.empty()) return EFI_ACCESS_DENIED;
    std::vector<std::string> parent(file->components.begin(), file->components.end() - 1);
    Resolved r;
    // The new name is resolved from the parent folder, so a plain name renames in place and one
    // with '\' can move the entry to another folder in the volume.
    EFI_STATUS status = Resolve(parent, name, &r);
    if (EFI_ERROR(status)) return status;
    // A name differing only in case can resolve back to this very entry; that counts as no rename
    // and target stays empty.
    bool sameEntry = r.missing.empty() && r.components == file->components;
    // rename() would silently replace an existing file, so an occupied target is refused first.
    if (r.missing.empty() && !sameEntry) return EFI_ACCESS_DENIED;
    if (!sameEntry) {
      target = r.components;
      target.push_back(r.missing);
    }
  }
  // The size is changed only after the new name has been accepted, so a refused name leaves the
  // file's length untouched.
  if (!file->directory) {
    struct stat st {};
    if (fstat(file->fd, &st) != 0) return EFI_DEVICE_ERROR;
    if (head.FileSize != (UINT64)st.st_size) {
      if (!file->writable) return EFI_ACCESS_DENIED;
      if (ftruncate(file->fd, (off_t)head.FileSize) != 0) return ErrnoStatus(errno);
    }
  }
  if (!target.empty()) {
    if (rename(HostPath(file->components).c_str(), HostPath(target).c_str()) != 0) return ErrnoStatus(errno);
    // Later information and delete calls build their path from components, so the handle has to
    // follow the rename. The descriptor stays valid as it is.
    file->components = std::move(target);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FolderFileSystem::SetInfo(EFI_FILE_PROTOCOL *This, EFI_GUID *InformationType, UINTN BufferSize,
                                            VOID *Buffer) {
  File *file = FromProtocol(This);
  if (file == nullptr || InformationType == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
  FolderFileSystem *fs = file->fs;
  // Covers label changes too, so a read-only volume keeps its label.
  if (fs->settings_.readOnly) return EFI_WRITE_PROTECTED;
  if (*InformationType == EFI_FILE_INFO_ID) return fs->SetFileInfo(file, BufferSize, Buffer);
  if (*InformationType == EFI_FILE_SYSTEM_INFO_ID) {
    if (BufferSize < SIZE_OF_EFI_FILE_SYSTEM_INFO + sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
    // Only the label is taken from the record; it is kept in memory and nothing is written to the
    // folder.
    fs->settings_.label = BoundedText((const UINT8 *)Buffer + SIZE_OF_EFI_FILE_SYSTEM_INFO,
                                      BufferSize - SIZE_OF_EFI_FILE_SYSTEM_INFO);
    return EFI_SUCCESS;
  }
  if (*InformationType == EFI_FILE_SYSTEM_VOLUME_LABEL_ID) {
    if (BufferSize < sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
    fs->settings_.label = BoundedText((const UINT8 *)Buffer, BufferSize);
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI FolderFileSystem::Flush(EFI_FILE_PROTOCOL *This) {
  File *file = FromProtocol(This);
  if (file == nullptr) return EFI_INVALID_PARAMETER;
  // A folder handle has no descriptor to sync.
  if (file->directory) return EFI_SUCCESS;
  if (!file->writable) return EFI_ACCESS_DENIED;
  return fsync(file->fd) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace vexo::host
