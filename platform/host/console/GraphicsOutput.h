// The simulated display adapter: Graphics Output over a frame buffer, the panel's EDID
// (discovered and active) and a device path, installed on one handle as a real board does.
#pragma once

#include <uefi/DevicePath.h>
#include <uefi/Edid.h>
#include <uefi/GraphicsOutput.h>

#include <array>
#include <functional>
#include <vector>

#include "console/FrameBuffer.h"

namespace vexo::host {

struct DisplayMode {
  UINT32 width;
  UINT32 height;
};

inline constexpr DisplayMode kDefaultDisplayModes[] = {
    {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}, {3840, 2160}};

struct DisplayOptions {
  std::vector<DisplayMode> modes{std::begin(kDefaultDisplayModes), std::end(kDefaultDisplayModes)};
  UINT32 initialMode = 1;   // 1024 x 768, the mode a board starts in
  UINT32 nativeMode = 3;    // the panel's EDID names this mode as preferred
  bool edid = true;
};

class GraphicsOutputDevice {
 public:
  explicit GraphicsOutputDevice(const DisplayOptions &options = {});
  GraphicsOutputDevice(const GraphicsOutputDevice &) = delete;
  GraphicsOutputDevice &operator=(const GraphicsOutputDevice &) = delete;

  // Installs Graphics Output, the device path and (when enabled) both EDID protocols.
  EFI_STATUS Install(EFI_BOOT_SERVICES *bs);
  EFI_HANDLE Handle() const { return handle_; }

  EFI_GRAPHICS_OUTPUT_PROTOCOL *Protocol() { return &instance_.protocol; }
  FrameBuffer &Screen() { return screen_; }
  const FrameBuffer &Screen() const { return screen_; }
  UINT32 Width() const { return screen_.Width(); }
  UINT32 Height() const { return screen_.Height(); }

  // Called after every mode change (the text console re-lays its cells).
  void OnModeChange(std::function<void()> listener) { modeListeners_.push_back(std::move(listener)); }

  EFI_STATUS SetMode(UINT32 mode);

 private:
  struct Instance {
    EFI_GRAPHICS_OUTPUT_PROTOCOL protocol;  // first: This points here
    GraphicsOutputDevice *owner;
  };
#pragma pack(push, 1)
  struct DisplayPath {
    ACPI_HID_DEVICE_PATH root;
    PCI_DEVICE_PATH pci;
    EFI_DEVICE_PATH_PROTOCOL end;
  };
#pragma pack(pop)

  static GraphicsOutputDevice *From(EFI_GRAPHICS_OUTPUT_PROTOCOL *This);
  static EFI_STATUS EFIAPI QueryModeEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber, UINTN *SizeOfInfo,
                                          EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **Info);
  static EFI_STATUS EFIAPI SetModeEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, UINT32 ModeNumber);
  static EFI_STATUS EFIAPI BltEntry(EFI_GRAPHICS_OUTPUT_PROTOCOL *This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *BltBuffer,
                                    EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, UINTN SourceX, UINTN SourceY,
                                    UINTN DestinationX, UINTN DestinationY, UINTN Width, UINTN Height,
                                    UINTN Delta);
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION InfoFor(UINT32 mode) const;

  DisplayOptions options_;
  Instance instance_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  FrameBuffer screen_;
  std::array<UINT8, EDID_BLOCK_SIZE> edidBytes_{};
  EFI_EDID_DISCOVERED_PROTOCOL edidDiscovered_{};
  EFI_EDID_ACTIVE_PROTOCOL edidActive_{};
  DisplayPath path_{};
  EFI_BOOT_SERVICES *bs_ = nullptr;
  EFI_HANDLE handle_ = nullptr;
  std::vector<std::function<void()>> modeListeners_;
};

}  // namespace vexo::host
