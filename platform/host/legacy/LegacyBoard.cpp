#include "platform/host/legacy/LegacyBoard.h"

#include <uefi/BlockIo.h>

#include <cstring>

#include "BoardModel.h"
#include "Platform.h"
#include "lib/DevicePathLib.h"
#include "storage/AtaIdentify.h"
#include "platform/host/board/FchStraps.h"

namespace vexo::host {
namespace {

constexpr UINT32 kBlockSize = 512;
constexpr UINT8 kMassStorageClass = 1;

// Assembles width bytes with the lowest address in the lowest bits. Bytes at or past available
// count as 0xFF, so a read crossing the end of the memory stays inside the buffer: bytes 34 12
// with available 2 and width 4 give 0xFFFF1234.
UINT64 ReadLittle(const UINT8 *bytes, UINTN available, BOARD_BUS_WIDTH width) {
  UINT64 value = 0;
  for (UINTN i = 0; i < (UINTN)width; ++i) value |= (UINT64)(i < available ? bytes[i] : 0xFF) << (8 * i);
  return value;
}

}  // namespace

// The installed interfaces are the addresses of box.protocol and path.data(), so a function must
// not move once it is installed. The board holds it by unique_ptr, which lets functions_ grow
// without moving it.
struct LegacyBoard::PciFunction {
  // The protocol has to stay the first member: callbacks cast the protocol pointer they are given
  // to Box, which works only while both share one address.
  struct Box {
    EFI_PCI_IO_PROTOCOL protocol;
    PciFunction *owner;
  };
  Box box{};
  // Starts as zeros, and AddPciFunction fills in the first dword only, so the other registers read
  // as zero.
  std::array<UINT8, 256> config{};
  std::vector<UINT8> path;
  EFI_HANDLE handle = nullptr;

  static EFI_STATUS EFIAPI ConfigRead(EFI_PCI_IO_PROTOCOL *This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset,
                                      UINTN Count, VOID *Buffer) {
    // The widths above Uint64 are the FIFO and fill variants, which are refused. That also keeps
    // the shift below at 3 or less.
    if (This == nullptr || Buffer == nullptr || Width > EfiPciIoWidthUint64) return EFI_INVALID_PARAMETER;
    PciFunction *self = reinterpret_cast<Box *>(This)->owner;
    // Width is the power of two of the access size: Uint32 has the value 2, so a Count of 3 asks
    // for 4 * 3 = 12 bytes.
    const UINTN bytes = ((UINTN)1 << Width) * Count;
    // Offset is tested first so that the subtraction cannot wrap. One Uint32 at 0xFC is served
    // because exactly 4 bytes remain; at 0xFE only 2 remain and the read is refused.
    if (Offset > self->config.size() || bytes > self->config.size() - Offset) return EFI_UNSUPPORTED;
    std::memcpy(Buffer, self->config.data() + Offset, bytes);
    return EFI_SUCCESS;
  }
  // Takes device and function from the last PCI node of the stored path. Segment and bus are fixed
  // at 0, also for a path that passes through a bridge, and a path without a PCI node answers 0
  // for everything.
  static EFI_STATUS EFIAPI GetLocation(EFI_PCI_IO_PROTOCOL *This, UINTN *Segment, UINTN *Bus, UINTN *Device,
                                       UINTN *Function) {
    if (This == nullptr || Segment == nullptr || Bus == nullptr || Device == nullptr || Function == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    PciFunction *self = reinterpret_cast<Box *>(This)->owner;
    const EFI_DEVICE_PATH_PROTOCOL *node =
        FindLastDevicePathNode(AsDevicePath(self->path), HARDWARE_DEVICE_PATH, HW_PCI_DP);
    const auto *pci = reinterpret_cast<const PCI_DEVICE_PATH *>(node);
    *Segment = 0;
    *Bus = 0;
    *Device = pci ? pci->Device : 0;
    *Function = pci ? pci->Function : 0;
    return EFI_SUCCESS;
  }
};

// Holds both the options and the protocol storage of one drive. The interfaces, the media block
// and the owner pointer all refer to addresses inside it, so it lives on the heap and is not moved
// after Publish.
struct LegacyBoard::Drive {
  struct DiskInfoBox {
    EFI_DISK_INFO_PROTOCOL protocol;
    Drive *owner;
  };
  LegacyDriveOptions wanted;
  std::array<UINT8, ATA_IDENTIFY_DATA_SIZE> identify{};
  EFI_BLOCK_IO_MEDIA media{};
  EFI_BLOCK_IO_PROTOCOL blockIo{};
  DiskInfoBox diskInfo{};
  std::vector<UINT8> path;
  EFI_HANDLE handle = nullptr;
  bool ownsHandle = false;

  // Follows the usual two-call pattern: a null or short buffer gets EFI_BUFFER_TOO_SMALL with the
  // needed size in Size, and the caller tries again with that much room.
  static EFI_STATUS EFIAPI Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
    if (This == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
    Drive *self = reinterpret_cast<DiskInfoBox *>(This)->owner;
    if (Data == nullptr || *Size < ATA_IDENTIFY_DATA_SIZE) {
      *Size = ATA_IDENTIFY_DATA_SIZE;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Data, self->identify.data(), ATA_IDENTIFY_DATA_SIZE);
    *Size = ATA_IDENTIFY_DATA_SIZE;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Inquiry(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *) { return EFI_NOT_FOUND; }
  static EFI_STATUS EFIAPI SenseData(EFI_DISK_INFO_PROTOCOL *, VOID *, UINT32 *, UINT8 *) { return EFI_NOT_FOUND; }
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *Channel, UINT32 *Device) {
    if (This == nullptr || Channel == nullptr || Device == nullptr) return EFI_INVALID_PARAMETER;
    Drive *self = reinterpret_cast<DiskInfoBox *>(This)->owner;
    *Channel = self->wanted.channel;
    *Device = self->wanted.ideDevice;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Reset(EFI_BLOCK_IO_PROTOCOL *, BOOLEAN) { return EFI_SUCCESS; }
  static EFI_STATUS EFIAPI Read(EFI_BLOCK_IO_PROTOCOL *This, UINT32, EFI_LBA, UINTN Size, VOID *Buffer) {
    if (This == nullptr || Buffer == nullptr) return EFI_INVALID_PARAMETER;
    std::memset(Buffer, 0, Size);  // a blank drive: the legacy side never reads it
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Write(EFI_BLOCK_IO_PROTOCOL *, UINT32, EFI_LBA, UINTN, VOID *) {
    return EFI_WRITE_PROTECTED;
  }
  static EFI_STATUS EFIAPI Flush(EFI_BLOCK_IO_PROTOCOL *) { return EFI_SUCCESS; }
};

LegacyBoard::LegacyBoard(Platform &platform, LegacyBiosStandIn *bios)
    : platform_(platform), bios_(bios), legacyMemory_(kLegacyMemorySize, 0) {
  FchStraps::Of(platform_);
  agent_.protocol.GetDriverName = GetDriverName;
  agent_.protocol.GetControllerName = GetControllerName;
  agent_.protocol.SupportedLanguages = const_cast<CHAR8 *>("en-US;en");
  agent_.owner = this;
  // agentHandle_ is still null here, so this creates a new handle. Publish names that handle as
  // the agent that opened Disk Info, so it must exist before the first drive is added.
  platform_.BootServices()->InstallProtocolInterface(
      &agentHandle_, const_cast<EFI_GUID *>(&EFI_COMPONENT_NAME2_PROTOCOL_GUID), EFI_NATIVE_INTERFACE,
      &agent_.protocol);
  // The callback captures this, which ties the mapping to the board's address; the board is
  // therefore neither copied nor moved.
  platform_.Board().MapMmio(kLegacyMemoryBase, kLegacyMemorySize,
                            {[this](UINT64 address, BOARD_BUS_WIDTH width) {
                               const UINTN at = address - kLegacyMemoryBase;
                               // A read at 0xF0010 starts at byte 0x10 of legacyMemory_, and the
                               // remaining size is passed along so that ReadLittle can stop at the
                               // end.
                               return ReadLittle(legacyMemory_.data() + at, legacyMemory_.size() - at, width);
                             },
                             nullptr});

  // Entry 0 is the floppy the CSM always lists; no floppy is fitted.
  AddBbsEntry(BBS_TYPE_FLOPPY, "", BBS_IGNORE_ENTRY);
}

LegacyBoard::~LegacyBoard() = default;

EFI_STATUS EFIAPI LegacyBoard::GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL *, CHAR8 *, CHAR16 **Name) {
  if (Name == nullptr) return EFI_INVALID_PARAMETER;
  *Name = const_cast<CHAR16 *>(u"Host SATA Driver");
  return EFI_SUCCESS;
}

// Finds the drive by its handle and returns its model. The text stays in the drive's options, so
// the caller must not free it. The language is ignored, and child handles are refused because
// drives are known by controller handle only.
EFI_STATUS EFIAPI LegacyBoard::GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL *This, EFI_HANDLE Controller,
                                                 EFI_HANDLE Child, CHAR8 *, CHAR16 **Name) {
  if (This == nullptr || Name == nullptr || Child != nullptr) return EFI_UNSUPPORTED;
  LegacyBoard *self = reinterpret_cast<NameAgent *>(This)->owner;
  for (const auto &drive : self->drives_) {
    if (drive->handle != Controller) continue;
    *Name = const_cast<CHAR16 *>(drive->wanted.model.c_str());
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

// Adds a function unless one is already published at exactly this path. In that case the existing
// handle is returned and wanted.id is not applied.
EFI_STATUS LegacyBoard::AddPciFunction(const PciFunctionOptions &wanted, EFI_HANDLE *out) {
  if (!IsDevicePathValid(wanted.devicePath.data(), wanted.devicePath.size())) return EFI_INVALID_PARAMETER;
  // A function the board's PCI model already publishes at that path answers for it.
  std::vector<UINT8> path = wanted.devicePath;
  // LocateDevicePath moves this pointer past the part of the path it could match. Only when it
  // then stands on the end node is the match the function itself; otherwise it is a parent such as
  // a bridge.
  auto *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(path.data());
  EFI_HANDLE existing = nullptr;
  if (!EFI_ERROR(platform_.BootServices()->LocateDevicePath(const_cast<EFI_GUID *>(&EFI_PCI_IO_PROTOCOL_GUID),
                                                            &remaining, &existing)) &&
      IsDevicePathEnd(remaining)) {
    if (out != nullptr) *out = existing;
    return EFI_SUCCESS;
  }
  auto function = std::make_unique<PciFunction>();
  function->path = wanted.devicePath;
  std::memcpy(function->config.data(), &wanted.id, sizeof(wanted.id));
  function->box.protocol.Pci.Read = PciFunction::ConfigRead;
  function->box.protocol.GetLocation = PciFunction::GetLocation;
  function->box.owner = function.get();
  // Path and PCI I/O go in with one call, so either both appear on the new handle or neither does.
  EFI_STATUS status = platform_.BootServices()->InstallMultipleProtocolInterfaces(
      &function->handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, function->path.data(), &EFI_PCI_IO_PROTOCOL_GUID,
      &function->box.protocol, nullptr);
  if (EFI_ERROR(status)) return status;
  if (out != nullptr) *out = function->handle;
  functions_.push_back(std::move(function));
  return EFI_SUCCESS;
}

// Fills the drive's protocol structures and installs them. With a null handle a new disk with
// path, Block I/O and Disk Info is created; otherwise only Disk Info goes onto the given disk, and
// the drive's own path and Block I/O stay unused. The caller must already hold the drive at its
// final address, since pointers into it are handed out here.
EFI_STATUS LegacyBoard::Publish(Drive &drive, EFI_HANDLE handle) {
  EFI_BOOT_SERVICES *bs = platform_.BootServices();
  // Capacity is given in 512-byte sectors: the default of 64 MiB becomes 131072.
  drive.identify = MakeAtaIdentify({drive.wanted.model, drive.wanted.bytes / kBlockSize, 512, true, false,
                                    drive.wanted.sataCapabilities});
  drive.diskInfo.protocol.Interface = EFI_DISK_INFO_AHCI_INTERFACE_GUID;
  drive.diskInfo.protocol.Inquiry = Drive::Inquiry;
  drive.diskInfo.protocol.Identify = Drive::Identify;
  drive.diskInfo.protocol.SenseData = Drive::SenseData;
  drive.diskInfo.protocol.WhichIde = Drive::WhichIde;
  drive.diskInfo.owner = &drive;
  EFI_STATUS status;
  if (handle == nullptr) {
    drive.path = drive.wanted.devicePath;
    // The last block is inclusive, hence the minus one: 131072 blocks end at 131071. AddDrive
    // refuses sizes below one block, which would make this value wrap.
    drive.media = {1, FALSE, TRUE, FALSE, FALSE, FALSE, kBlockSize, 0, drive.wanted.bytes / kBlockSize - 1, 0, 1, 0};
    drive.blockIo = {EFI_BLOCK_IO_PROTOCOL_REVISION, &drive.media, Drive::Reset, Drive::Read, Drive::Write,
                     Drive::Flush};
    status = bs->InstallMultipleProtocolInterfaces(&drive.handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, drive.path.data(),
                                                   &EFI_BLOCK_IO_PROTOCOL_GUID, &drive.blockIo,
                                                   &EFI_DISK_INFO_PROTOCOL_GUID, &drive.diskInfo.protocol, nullptr);
  } else {
    drive.handle = handle;
    // A SATA disk of the storage layer has Disk Info already: the legacy side's takes its place.
    VOID *present = nullptr;
    // A handle can carry a given protocol only once, so a Disk Info that is already there has to
    // be exchanged, and the exchange needs the old interface pointer.
    if (!EFI_ERROR(bs->HandleProtocol(handle, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &present))) {
      status = bs->ReinstallProtocolInterface(handle, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), present,
                                              &drive.diskInfo.protocol);
    } else {
      status = bs->InstallProtocolInterface(&drive.handle, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID),
                                            EFI_NATIVE_INTERFACE, &drive.diskInfo.protocol);
    }
  }
  if (EFI_ERROR(status)) return status;
  // The storage driver manages the drive, which is how its name is found.
  VOID *opened = nullptr;
  // Opening BY_DRIVER records agentHandle_ as the manager of this handle. A client that looks up
  // the openers of Disk Info finds that agent and asks its Component Name 2 for the model, which
  // GetControllerName answers.
  return bs->OpenProtocol(drive.handle, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &opened, agentHandle_,
                          drive.handle, EFI_OPEN_PROTOCOL_BY_DRIVER);
}

EFI_STATUS LegacyBoard::AddDrive(const LegacyDriveOptions &wanted, EFI_HANDLE *out) {
  if (!IsDevicePathValid(wanted.devicePath.data(), wanted.devicePath.size()) || wanted.bytes < kBlockSize) {
    return EFI_INVALID_PARAMETER;
  }
  auto drive = std::make_unique<Drive>();
  drive->wanted = wanted;
  EFI_STATUS status = Publish(*drive, nullptr);
  if (EFI_ERROR(status)) return status;
  if (out != nullptr) *out = drive->handle;
  // The reference is taken before the move and stays valid after it, because moving the unique_ptr
  // leaves the Drive in place.
  Drive &kept = *drive;
  drives_.push_back(std::move(drive));
  // The entry is appended after Publish because AppendBbs copies the handle and the IDENTIFY data
  // that Publish produced. Its priority is left at 0, which AppendBbs turns into unprioritized.
  if (wanted.bbsType != 0) {
    BBS_TABLE entry{};
    entry.DeviceType = wanted.bbsType;
    AppendBbs(entry, &kept);
  }
  return EFI_SUCCESS;
}

// Takes the disk's handle as it is and adds no BBS entry, so bbsType and description have no
// effect here.
EFI_STATUS LegacyBoard::AttachDiskInfo(EFI_HANDLE disk, const LegacyDriveOptions &wanted) {
  if (disk == nullptr) return EFI_INVALID_PARAMETER;
  auto drive = std::make_unique<Drive>();
  drive->wanted = wanted;
  EFI_STATUS status = Publish(*drive, disk);
  if (EFI_ERROR(status)) return status;
  drives_.push_back(std::move(drive));
  return EFI_SUCCESS;
}

// Appends the text with its terminator to the legacy memory and returns where it starts. A
// nine-character text placed at offset 0 takes 10 bytes, so the next one starts at 10.
UINT16 LegacyBoard::PlaceDescription(const std::string &text) {
  const UINT16 offset = (UINT16)legacyMemoryUsed_;
  if (legacyMemoryUsed_ + text.size() + 1 > legacyMemory_.size()) return offset;
  std::memcpy(legacyMemory_.data() + legacyMemoryUsed_, text.c_str(), text.size() + 1);
  legacyMemoryUsed_ += text.size() + 1;
  return offset;
}

UINT16 LegacyBoard::AppendBbs(const BBS_TABLE &entry, const Drive *drive) {
  std::vector<BBS_TABLE> &table = bios_->bbs;
  BBS_TABLE e = entry;
  const UINT16 index = (UINT16)table.size();
  if (drive != nullptr) {
    const auto *pci = reinterpret_cast<const PCI_DEVICE_PATH *>(
        FindLastDevicePathNode(AsDevicePath(drive->path), HARDWARE_DEVICE_PATH, HW_PCI_DP));
    e.Device = pci ? pci->Device : 0;
    e.Function = pci ? pci->Function : 0;
    e.Class = kMassStorageClass;
    e.AssignedDriveNumber = (UINT8)(0x80 + index);
    // The 64-bit handle is split over two 32-bit fields: 0x123456789 is stored as 0x23456789 in
    // IBV1 and 1 in IBV2. BbsDeviceName joins them again in the same order.
    const UINT64 handle = (UINT64)(UINTN)drive->handle;
    e.IBV1 = (UINT32)handle;
    e.IBV2 = (UINT32)(handle >> 32);
    if (!drive->wanted.description.empty()) {
      // Real-mode addressing: segment 0xF000 times 16 is 0xF0000, the base of the legacy memory,
      // so the offset within that memory serves directly as the string's offset.
      e.DescStringSegment = (UINT16)(kLegacyMemoryBase >> 4);
      e.DescStringOffset = PlaceDescription(drive->wanted.description);
    }
    // Entry i (from 1) shares HDD entry (i - 1) / 2 with its neighbour: master when odd.
    if (index > 0) {
      // Entries 1 and 2 both give HDD entry 0, as master and slave, and entry 3 gives HDD entry 1
      // as master. Entry 0 has no HDD slot, and the subtraction would wrap for it.
      const UINTN hddIndex = (index - 1u) / 2;
      if (bios_->hdd.size() <= hddIndex) bios_->hdd.resize(hddIndex + 1, HDD_INFO{});
      // Taken only after the resize, which may move the elements.
      HDD_INFO &hdd = bios_->hdd[hddIndex];
      hdd.Device = e.Device;
      hdd.Function = e.Function;
      std::memcpy(hdd.IdentifyDrive[(index & 1) ? 0 : 1], drive->identify.data(), ATA_IDENTIFY_DATA_SIZE);
    }
  }
  // Zero counts as not set, so a caller cannot give an entry priority 0 through this path.
  if (e.BootPriority == 0) e.BootPriority = BBS_UNPRIORITIZED_ENTRY;
  table.push_back(e);
  return index;
}

UINT16 LegacyBoard::AddBbsEntry(UINT16 deviceType, const std::string &description, UINT16 priority) {
  BBS_TABLE entry{};
  entry.DeviceType = deviceType;
  entry.BootPriority = priority;
  if (!description.empty()) {
    entry.DescStringSegment = (UINT16)(kLegacyMemoryBase >> 4);
    entry.DescStringOffset = PlaceDescription(description);
  }
  return AppendBbs(entry, nullptr);
}

// Tries the drive handle first and the description string second. An index past the table, or an
// entry with neither, gives an empty name.
std::u16string LegacyBoard::BbsDeviceName(UINT16 index) const {
  if (index >= bios_->bbs.size()) return {};
  const BBS_TABLE &e = bios_->bbs[index];
  const UINT64 handle = e.IBV1 | ((UINT64)e.IBV2 << 32);
  for (const auto &drive : drives_) {
    // Entries without a drive have zero in both fields; the test for zero keeps them from matching
    // by accident.
    if (handle != 0 && (UINT64)(UINTN)drive->handle == handle) return drive->wanted.model;
  }
  if (e.DescStringSegment == 0) return {};
  std::u16string name;
  // Stops at the terminator or at the end of the used memory, whichever comes first. Each byte
  // becomes one UTF-16 unit, which is right for ASCII text.
  for (size_t i = e.DescStringOffset; i < legacyMemoryUsed_ && legacyMemory_[i] != 0; ++i) name.push_back(legacyMemory_[i]);
  return name;
}

void LegacyBoard::SetStrap(UINT64 address, UINT8 value) {
  FchStraps::Of(platform_).Set(address, value);
}

EFI_STATUS InstallLegacyBoard(Platform &platform, LegacyBoard **out) {
  LegacyBoard *board = platform.Find<LegacyBoard>();
  if (board == nullptr) {
    LegacyBiosStandIn *bios = nullptr;
    EFI_STATUS status = InstallLegacyBiosStandIn(platform, EFI_DEVICE_ERROR, &bios);
    if (EFI_ERROR(status)) return status;
    board = &platform.Attach(std::make_unique<LegacyBoard>(platform, bios));
  }
  if (out != nullptr) *out = board;
  return EFI_SUCCESS;
}

}  // namespace vexo::host
