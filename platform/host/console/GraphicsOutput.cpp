/*
 * Presents a frame buffer as a UEFI Graphics Output device. The constructor settles the mode list,
 * builds the EDID and the device path and sets the first mode, so the screen exists before Install
 * publishes it. The protocol, mode record, EDID bytes and path are members handed out by pointer,
 * so the object must live as long as they are installed. Mode changes from the constructor and
 * from the protocol entry both go through SetMode, which keeps the published record in step with
 * the frame buffer.
 */
#include "console/GraphicsOutput.h"

#include "console/Blt.h"
#include "console/Edid.h"

namespace vexo::host {

GraphicsOutputDevice::GraphicsOutputDevice(const DisplayOptions &options) : options_(options) {
  if (options_.modes.empty()) {
    options_.modes.assign(std::begin(kDefaultDisplayModes), std::end(kDefaultDisplayModes));
  }
  // The order matters, since a bad native mode falls back to the initial one, which must already
  // be valid. With five modes, initialMode 9 and nativeMode 7 both end up as 0.
  if (options_.initialMode >= options_.modes.size()) options_.initialMode = 0;
  if (options_.nativeMode >= options_.modes.size()) options_.nativeMode = options_.initialMode;

  instance_.protocol = {QueryModeEntry, SetModeEntry, BltEntry, &mode_};
  instance_.owner = this;
  mode_.MaxMode = static_cast<UINT32>(options_.modes.size());
  mode_.Info = &info_;
  mode_.SizeOfInfo = sizeof(info_);

  const DisplayMode native = options_.modes[options_.nativeMode];
  edidBytes_ = BuildEdid(native.width, native.height);
  // Both EDID records point at the same bytes in edidBytes_, so these must be built first and not
  // moved afterwards.
  edidDiscovered_ = {static_cast<UINT32>(edidBytes_.size()), edidBytes_.data()};
  edidActive_ = {static_cast<UINT32>(edidBytes_.size()), edidBytes_.data()};

  // PciRoot(0)/Pci(0x0,0x2): the board's integrated display controller.
  path_.root.Header = {ACPI_DEVICE_PATH, ACPI_DP, {sizeof(ACPI_HID_DEVICE_PATH), 0}};
  path_.root.HID = 0x0A0341D0;  // EISA PNP0A03
  path_.root.UID = 0;
  // A node's length is stored as two bytes, low byte first; these nodes are far shorter than 256
  // bytes, so the high byte is 0.
  path_.pci.Header = {HARDWARE_DEVICE_PATH, HW_PCI_DP, {sizeof(PCI_DEVICE_PATH), 0}};
  path_.pci.Function = 0;
  path_.pci.Device = 2;
  path_.end = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};

  // Runs once the mode list is settled. No listener can be registered yet, so this first change
  // notifies nobody.
  SetMode(options_.initialMode);
}

EFI_STATUS GraphicsOutputDevice::Install(EFI_BOOT_SERVICES *bs) {
  // Kept for QueryModeEntry, which allocates through it and answers EFI_NOT_READY as long as it is
  // null.
  bs_ = bs;
  EFI_GUID gop = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, dp = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_GUID discovered = EFI_EDID_DISCOVERED_PROTOCOL_GUID, active = EFI_EDID_ACTIVE_PROTOCOL_GUID;
  if (!options_.edid) {
    return bs->InstallMultipleProtocolInterfaces(&handle_, &dp, &path_, &gop, &instance_.protocol, nullptr);
  }
  // One call puts all the interfaces on the handle together, so a failure does not leave only some
  // of them installed. The closing nullptr ends the argument list.
  return bs->InstallMultipleProtocolInterfaces(&handle_, &dp, &path_, &discovered, &edidDiscovered_, &active,
                                               &edidActive_, &gop, &instance_.protocol, nullptr);
}

GraphicsOutputDevice *GraphicsOutputDevice::From(EFI_GRAPHICS_OUTPUT_PROTOCOL *This) {
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

// The index is not checked here, so callers must pass a mode below the size of the list. The scan
// line equals the width because rows carry no padding.
EFI_GRAPHICS_OUTPUT_MODE_INFORMATION GraphicsOutputDevice::InfoFor(UINT32 mode) const {
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info{};
  info.Version = 0;
  info.HorizontalResolution = options_.modes[mode].width;
  info.VerticalResolution = options_.modes[mode].height;
  info.PixelFormat = PixelBlueGreenRedReserved8BitPerColor;
  info.PixelsPerScanLine = options_.modes[mode].width;
  return info;
}

EFI_STATUS GraphicsOutputDevice::SetMode(UINT32 mode) {
  // A refused mode leaves the current screen and mode record untouched.
  if (mode >= options_.modes.size()) return EFI_UNSUPPORTED;
  info_ = InfoFor(mode);
  screen_.Resize(info_.HorizontalResolution, info_.VerticalResolution);  // cleared to black
  mode_.Mode = mode;
  // Must follow Resize, which can move the pixels. At 1024 x 768 the size becomes 786432 pixels of
  // 4 bytes, or 3145728.
  mode_.FrameBufferBase = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(screen_.Data());
  mode_.FrameBufferSize = screen_.SizeInBytes();
  // Listeners run last so that they see the new size and mode record.
  for (auto &listener : modeListeners_) listener();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GraphicsOutputDevice::QueryModeEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber,
                                                       UINTN *SizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info) {
  GraphicsOutputDevice *self = From(This);
  if (self == nullptr || SizeOfInfo == nullptr || Info == nullptr || ModeNumber >= self->mode_.MaxMode) {
    return EFI_INVALID_PARAMETER;
  }
  // The caller frees the information with FreePool, so it comes from the pool.
  VOID *buffer = nullptr;
  EFI_STATUS status = self->bs_ == nullptr ? EFI_NOT_READY
                                           : self->bs_->AllocatePool(EfiBootServicesData, sizeof(**Info), &buffer);
  // On failure the caller's Info and SizeOfInfo stay unwritten.
  if (EFI_ERROR(status)) return status;
  *static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(buffer) = self->InfoFor(ModeNumber);
  *Info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(buffer);
  *SizeOfInfo = sizeof(**Info);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GraphicsOutputDevice::SetModeEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber) {
  GraphicsOutputDevice *self = From(This);
  return self == nullptr ? EFI_INVALID_PARAMETER : self->SetMode(ModeNumber);
}

EFI_STATUS EFIAPI GraphicsOutputDevice::BltEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This,
                                                 EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                                 EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX,
                                                 UINTN SourceY, UINTN DestinationX, UINTN DestinationY, UINTN Width,
                                                 UINTN Height, UINTN Delta) {
  GraphicsOutputDevice *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  return BltOnFrameBuffer(self->screen_, BltBuffer, BltOperation, SourceX, SourceY, DestinationX, DestinationY,
                          Width, Height, Delta);
}

}  // namespace vexo::host
