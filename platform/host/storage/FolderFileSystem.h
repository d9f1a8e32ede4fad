// A host folder served as a FAT-like volume: Simple File System and EFI_FILE_PROTOCOL.
//
// Names are matched case-insensitively (ASCII letters, as FAT folds them); '\' separates
// components, "." stays and ".." climbs inside the volume. Any name that would leave the folder
// is refused with EFI_ACCESS_DENIED: ".." above the root, host path forms ('/' or ':' in a
// name, control characters) and symbolic links whose target lies outside the folder (these are
// also left out of directory listings). A missing file is EFI_NOT_FOUND.
//
// Directory reads return "." and ".." first below the root (as FAT does), then the entries in
// name order. Writes never truncate: callers that replace a file delete it and create it anew.
#pragma once

#include <uefi/SimpleFileSystem.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexo::host {

struct FolderVolumeSettings {
  std::u16string label = u"VEXO";
  bool readOnly = false;
  // Reported in File System Info; 0 takes the size of the host file system.
  UINT64 volumeSize = 0;
  UINT32 clusterSize = 4096;
};

class FolderFileSystem {
 public:
  // EFI_NOT_FOUND when the folder does not exist or is no directory.
  static EFI_STATUS Create(const std::string &folder, const FolderVolumeSettings &settings,
                           std::unique_ptr<FolderFileSystem> *out);
  ~FolderFileSystem();
  FolderFileSystem(const FolderFileSystem &) = delete;
  FolderFileSystem &operator=(const FolderFileSystem &) = delete;

  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Protocol() { return &box_.protocol; }
  const std::string &Folder() const { return root_; }
  const std::u16string &Label() const { return settings_.label; }
  UINT64 VolumeSize() const;
  // Handles opened and not yet closed (a test can check that the driver closed what it opened).
  size_t OpenFileCount() const { return files_.size(); }

  struct File;

 private:
  FolderFileSystem(std::string root, const FolderVolumeSettings &settings);

  struct Box {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL protocol;
    FolderFileSystem *owner;
  };
  struct Resolved;

  static EFI_STATUS EFIAPI OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root);
  static EFI_STATUS EFIAPI Open(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle, CHAR16 *FileName,
                                UINT64 OpenMode, UINT64 Attributes);
  static EFI_STATUS EFIAPI Close(EFI_FILE_PROTOCOL *This);
  static EFI_STATUS EFIAPI Delete(EFI_FILE_PROTOCOL *This);
  static EFI_STATUS EFIAPI Read(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer);
  static EFI_STATUS EFIAPI Write(EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer);
  static EFI_STATUS EFIAPI GetPosition(EFI_FILE_PROTOCOL *This, UINT64 *Position);
  static EFI_STATUS EFIAPI SetPosition(EFI_FILE_PROTOCOL *This, UINT64 Position);
  static EFI_STATUS EFIAPI GetInfo(EFI_FILE_PROTOCOL *This, EFI_GUID *InformationType, UINTN *BufferSize,
                                   VOID *Buffer);
  static EFI_STATUS EFIAPI SetInfo(EFI_FILE_PROTOCOL *This, EFI_GUID *InformationType, UINTN BufferSize,
                                   VOID *Buffer);
  static EFI_STATUS EFIAPI Flush(EFI_FILE_PROTOCOL *This);
  static EFI_STATUS EFIAPI OpenEx(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle, CHAR16 *FileName,
                                  UINT64 OpenMode, UINT64 Attributes, EFI_FILE_IO_TOKEN *Token);
  static EFI_STATUS EFIAPI TokenUnsupported(EFI_FILE_PROTOCOL *This, EFI_FILE_IO_TOKEN *Token);

  static File *FromProtocol(EFI_FILE_PROTOCOL *This);
  EFI_STATUS Resolve(const std::vector<std::string> &base, const std::u16string &name, Resolved *out) const;
  std::string HostPath(const std::vector<std::string> &components) const;
  bool InsideRoot(const std::string &hostPath) const;
  EFI_STATUS NewFile(std::vector<std::string> components, bool directory, bool writable, int fd,
                     EFI_FILE_PROTOCOL **out);
  void CloseFile(File *file);
  EFI_STATUS ReadDirectory(File *file, UINTN *bufferSize, VOID *buffer);
  EFI_STATUS FileInfo(const File *file, UINTN *bufferSize, VOID *buffer) const;
  EFI_STATUS SystemInfo(UINTN *bufferSize, VOID *buffer) const;
  EFI_STATUS SetFileInfo(File *file, UINTN bufferSize, const VOID *buffer);
  // Entry names in order; withEscapes keeps links that point out of the folder (for lookups
  // that must refuse them rather than miss them).
  EFI_STATUS ListDirectory(const std::vector<std::string> &components, std::vector<std::string> *names,
                           bool withEscapes = false) const;

  std::string root_;      // canonical host folder, no trailing '/'
  FolderVolumeSettings settings_;
  Box box_;
  std::unordered_map<File *, std::unique_ptr<File>> files_;
};

}  // namespace vexo::host
