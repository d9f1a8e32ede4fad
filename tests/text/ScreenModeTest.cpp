/*
 * Checks how a graphics mode is chosen from an adapter's mode list, its EDID and a setup byte, and
 * how an image is scaled to another size. A fake display answers the graphics calls and keeps the
 * resulting resolution and the number of screen fills. A mode test stores the setup byte, installs
 * the display, runs the choice and reads the resolution back. The scaler test works on pixel
 * arrays alone and needs no platform.
 */
#include <uefi/DevicePath.h>
#include <uefi/Edid.h>

#include "TextFixture.h"
#include "engine/text/ScreenMode.h"

namespace vexo::test {
namespace {

// A display adapter with a mode list, an optional EDID and a device path.
class FakeDisplay {
 public:
  // The protocol points at this object's own members, so the display must stay at its address for
  // as long as it is installed. Selecting mode 0 at the end fills the information block before it
  // is read.
  explicit FakeDisplay(std::vector<std::pair<UINT32, UINT32>> modes) : modes_(std::move(modes)) {
    current_ = this;
    gop_.QueryMode = QueryMode;
    gop_.SetMode = SetMode;
    gop_.Blt = Blt;
    gop_.Mode = &mode_;
    mode_.MaxMode = (UINT32)modes_.size();
    mode_.Info = &info_;
    SetMode(&gop_, 0);
    fills_ = 0;
  }
  // Fills the first detailed timing of the EDID, which starts at byte 54. Each size is split into
  // its low eight bits and, in the high nibble of another byte, its upper four. For 1920 x 1080,
  // 0x780 becomes 0x80 and 0x70, and 0x438 becomes 0x38 and 0x40.
  void SetNative(UINT32 w, UINT32 h) {
    edid_[EDID_FEATURE_SUPPORT] = EDID_PREFERRED_TIMING_MODE;
    edid_[56] = w & 0xFF;
    edid_[58] = (UINT8)((w >> 8) << 4);
    edid_[59] = h & 0xFF;
    edid_[61] = (UINT8)((h >> 8) << 4);
    active_ = {EDID_BLOCK_SIZE, edid_};
  }
  EFI_GRAPHICS_OUTPUT_PROTOCOL *Gop() { return &gop_; }
  EFI_EDID_ACTIVE_PROTOCOL *Edid() { return &active_; }
  VOID *Path() { return path_; }
  UINT32 Width() const { return info_.HorizontalResolution; }
  UINT32 Height() const { return info_.VerticalResolution; }
  int fills_ = 0;

 private:
  static EFI_STATUS EFIAPI QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 mode, UINTN *size,
                                     EFI_GRAPHICS_OUTPUT_MODE_INFORMATION **info) {
    if (mode >= current_->modes_.size()) return EFI_INVALID_PARAMETER;
    VOID *block = nullptr;
    // UEFI leaves it to the caller of QueryMode to free the information block, so it has to come
    // from the pool and cannot be a member of this class.
    gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION), &block);
    auto *out = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION *>(block);
    *out = {};
    out->HorizontalResolution = current_->modes_[mode].first;
    out->VerticalResolution = current_->modes_[mode].second;
    *info = out;
    *size = sizeof(*out);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL *, UINT32 mode) {
    if (mode >= current_->modes_.size()) return EFI_UNSUPPORTED;
    current_->mode_.Mode = mode;
    current_->info_.HorizontalResolution = current_->modes_[mode].first;
    current_->info_.VerticalResolution = current_->modes_[mode].second;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Blt(EFI_GRAPHICS_OUTPUT_PROTOCOL *, EFI_GRAPHICS_OUTPUT_BLT_PIXEL *,
                               EFI_GRAPHICS_OUTPUT_BLT_OPERATION op, UINTN, UINTN, UINTN, UINTN, UINTN, UINTN, UINTN) {
    // Clearing the screen is a solid fill, so only that operation is counted. The others succeed
    // without effect.
    if (op == EfiBltVideoFill) ++current_->fills_;
    return EFI_SUCCESS;
  }
  // The callbacks ignore their protocol argument and find their display here, so the display built
  // last answers for any other.
  static inline FakeDisplay *current_ = nullptr;
  std::vector<std::pair<UINT32, UINT32>> modes_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL gop_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  UINT8 edid_[EDID_BLOCK_SIZE]{};
  EFI_EDID_ACTIVE_PROTOCOL active_{};
  UINT8 path_[4] = {0x7F, 0xFF, 4, 0};  // end of device path
};

class ScreenModeTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    gST = st();
    gBS = bs();
    gRT = rt();
  }
  void SetSelector(UINT8 value) {
    // The variable is written at its full size with each byte but the selector zero.
    UINT8 setup[kOzrVynSetupSize] = {};
    setup[kScreenModeSelectorByte] = value;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"OzrVynSetup"),
                                const_cast<EFI_GUID *>(&kEngineSetupVariableGuid),
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_NON_VOLATILE, sizeof(setup), setup),
              EFI_SUCCESS);
  }
  void Install(FakeDisplay &display, bool edid) {
    // The device path and the EDID go on the same handle as the graphics protocol, which ties them
    // to this one adapter.
    EFI_HANDLE handle = InstallFakeProtocol(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, display.Gop());
    InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, display.Path(), handle);
    if (edid) InstallFakeProtocol(EFI_EDID_ACTIVE_PROTOCOL_GUID, display.Edid(), handle);
    gTextScreen.GraphicsOutput = display.Gop();
  }
};

TEST_F(ScreenModeTest, ModeChoiceTable) {
  using Modes = std::vector<std::pair<UINT32, UINT32>>;
  struct Case {
    Modes modes;
    bool edid;
    UINT8 selector;
    UINT32 width, height;
  } cases[] = {
      {{{800, 600}, {1024, 768}, {1920, 1080}}, true, 2, 1920, 1080},              // native mode present
      {{{800, 600}, {1280, 720}, {1024, 768}}, true, 2, 1280, 720},                // same 16:9 shape
      {{{800, 600}, {1024, 768}, {1920, 1080}}, true, 0, 800, 600},                // EDID choice off: kept
      {{{800, 600}, {1024, 768}, {1920, 1080}}, false, 2, 1024, 768},              // no EDID: 1024 x 768
      {{{800, 600}, {1280, 1024}}, false, 2, 800, 600},                            // no fallback mode: kept
  };
  for (const Case &c : cases) {
    // The display lives for one pass of the loop only, so the platform is restarted before the
    // next one is installed.
    Reboot();
    SetUp();
    FakeDisplay display(c.modes);
    // The native size is set in each case. The edid flag decides only whether the protocol that
    // carries it is installed.
    display.SetNative(1920, 1080);
    SetSelector(c.selector);
    Install(display, c.edid);
    ChooseScreenMode();
    EXPECT_EQ(display.Width(), c.width);
    EXPECT_EQ(display.Height(), c.height);
  }
}

TEST_F(ScreenModeTest, ChoiceOffClearsTheScreen) {
  FakeDisplay display({{800, 600}, {1024, 768}});
  display.SetNative(1024, 768);
  // Selector 1 keeps 800 x 600 although the native 1024 x 768 is in the list. The single fill
  // counted below is the cleared screen.
  SetSelector(1);
  Install(display, true);
  ChooseScreenMode();
  EXPECT_EQ(display.fills_, 1);
  EXPECT_EQ(display.Width(), 800u);
}

TEST(ImageScalerTest, OutputSizeAndCorners) {
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL source[4] = {{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 0, 0, 0},
                                                   {255, 255, 255, 0}};
  // The fourth byte starts at 9, unlike the 0 in the source, so copying whole pixels would show
  // up.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> same(4, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{1, 1, 1, 9});
  ScaleImageBilinear(source, 2, 2, same.data(), 2, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(same[i].Blue, source[i].Blue);
    EXPECT_EQ(same[i].Red, source[i].Red);
    EXPECT_EQ(same[i].Reserved, 9);  // the fourth byte is left alone
  }
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> big(16, EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
  // Each output step is half a source pixel. Index 1 therefore weighs both top pixels equally:
  // (1280 + 25600) / 256 = 105. Index 3, the top right, would lie beyond the last source column
  // and stays at its 200.
  ScaleImageBilinear(source, 2, 2, big.data(), 4, 4);
  EXPECT_EQ(big[0].Blue, 10);
  EXPECT_EQ(big[0].Green, 20);
  EXPECT_EQ(big[15].Blue, 255);  // bottom-right keeps the corner pixel
  EXPECT_EQ(big[3].Blue, 200);
  EXPECT_EQ(big[1].Blue, (10 * 128 + 200 * 128) / 256);  // halfway between the top pixels
}

}  // namespace
}  // namespace vexo::test
