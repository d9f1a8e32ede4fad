/*
 * Drives string rendering, collation lookup, removal of VALUE elements, browser data and
 * controller names against the firmware that EngineWorld simulates. Code under test finds its
 * services through installed protocols, so a test changes the outcome by installing a fake or
 * uninstalling a host protocol, and the order of steps inside a test matters. Protocol callbacks
 * carry no user pointer: FakeBrowser finds itself through a static pointer, FakeNamingDriver
 * through an owner field beside its protocol. Several tests compare the count of outstanding pool
 * blocks before and after, so a result that is allocated must be freed before the comparison.
 */
#include <gtest/gtest.h>

#include <uefi/ComponentName.h>
#include <uefi/DiskIo.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineWorld.h"
#include "engine/core/ControllerName.h"
#include "engine/core/Memory.h"
#include "engine/hii/BrowserData.h"
#include "engine/hii/Collation.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hii/StringImage.h"
#include "lib/Utf16.h"

namespace vexo::test {
namespace {

using HiiServices = EngineWorld;

// Compares all four bytes, the reserved one included. The pixel is laid out blue, green, red,
// reserved, so on a little-endian machine 0x0000FF00 is pure green with a reserved byte of 0.
bool SamePixel(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL &p, UINT32 bgra) { return std::memcmp(&p, &bgra, 4) == 0; }

TEST_F(HiiServices, RenderStringImageDrawsTheFirstRowInTheTwoColours) {
  constexpr UINT32 kGreen = 0x0000FF00, kBlue = 0x000000FF;
  // Taken before the first render, so that the later comparisons also count blocks used only while
  // measuring.
  const UINTN before = OutstandingBlocks();
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL *bitmap = nullptr;
  UINTN width = 0;
  ASSERT_EQ(RenderStringImage(u"AB\nlonger row", kGreen, kBlue, &bitmap, &width), EFI_SUCCESS);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(width, 16u);  // two 8-pixel glyphs; the second row is not part of the image
  // The block is exactly one pixel per position: 16 columns by 19 rows by 4 bytes is 1216 bytes.
  EXPECT_EQ(platform().GetPool().BlockSize(bitmap), 16u * 19u * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
  UINTN fore = 0;
  for (UINTN i = 0; i < 16 * 19; ++i) {
    EXPECT_TRUE(SamePixel(bitmap[i], kGreen) || SamePixel(bitmap[i], kBlue)) << i;
    // The comparison adds 1 for a foreground pixel and 0 for a background one.
    fore += SamePixel(bitmap[i], kGreen);
  }
  // Without this check an image filled with the background colour alone would pass the loop.
  EXPECT_GT(fore, 0u);
  FreeAndClear(&bitmap);
  EXPECT_EQ(OutstandingBlocks(), before);  // the measuring pass left nothing behind

  // Empty text is an error and must leave the pointer null, as there is no image to hand over.
  EXPECT_TRUE(EFI_ERROR(RenderStringImage(u"", kGreen, kBlue, &bitmap, &width)));
  EXPECT_EQ(bitmap, nullptr);
  // From here on the font protocol is gone for the rest of the test, so the successful render has
  // to come first.
  UninstallHiiProtocol(EFI_HII_FONT_PROTOCOL_GUID, hii->Font());
  EXPECT_EQ(RenderStringImage(u"AB", kGreen, kBlue, &bitmap, &width), EFI_NOT_FOUND);
  EXPECT_EQ(OutstandingBlocks(), before);
}

TEST_F(HiiServices, UnicodeCollationPrefersVersionTwo) {
  EFI_UNICODE_COLLATION_PROTOCOL *collation = nullptr;
  ASSERT_EQ(LocateUnicodeCollation(&collation), EFI_SUCCESS);
  EXPECT_EQ(collation, hii->Collation2());

  // With the version two instance gone the same lookup must still succeed, but with a different
  // interface.
  UninstallHiiProtocol(EFI_UNICODE_COLLATION_PROTOCOL2_GUID, hii->Collation2());
  ASSERT_EQ(LocateUnicodeCollation(&collation), EFI_SUCCESS);
  ASSERT_NE(collation, nullptr);
  EXPECT_NE(collation, hii->Collation2());

  // collation still points at the interface found by the second lookup, which is the very instance
  // to uninstall here.
  UninstallHiiProtocol(EFI_UNICODE_COLLATION_PROTOCOL_GUID, collation);
  EXPECT_EQ(LocateUnicodeCollation(&collation), EFI_NOT_FOUND);
  // The pointer was not null before the call, so this shows that a failed lookup clears its
  // output.
  EXPECT_EQ(collation, nullptr);
}

struct RemoveRow {
  const CHAR16 *input;
  const CHAR16 *expected;
};

class RemoveValueElementsTable : public ::testing::TestWithParam<RemoveRow> {};

TEST_P(RemoveValueElementsTable, LeavesTheRequest) {
  // RemoveValueElements edits the text in place, so it gets a writable copy and not the literal of
  // the row.
  std::u16string text = GetParam().input;
  RemoveValueElements(text.data());
  // The string object keeps its old length after the edit. Going through c_str() stops at the new
  // terminator, so only the shortened text is compared.
  EXPECT_EQ(std::u16string(text.c_str()), GetParam().expected);
}

// An element goes from "&VALUE=" up to the next '&' or the end: "A=1&VALUE=" becomes "A=1". A
// VALUE at the very start has no '&' before it and stays, and "&VALUEX=1" stays because the name
// must be followed directly by '='.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveValueElementsTable,
    ::testing::Values(RemoveRow{u"OFFSET=0&WIDTH=2&VALUE=0102&OFFSET=2&WIDTH=1&VALUE=ff",
                                u"OFFSET=0&WIDTH=2&OFFSET=2&WIDTH=1"},
                      RemoveRow{u"&VALUE=0102&VALUE=03", u""}, RemoveRow{u"A=1&VALUE=", u"A=1"},
                      RemoveRow{u"VALUE=1&B=2", u"VALUE=1&B=2"}, RemoveRow{u"A&VALUEX=1", u"A&VALUEX=1"},
                      RemoveRow{u"", u""}));

// A form browser with one open 4-byte buffer varstore.
class FakeBrowser {
 public:
  FakeBrowser() {
    // Callback has no other way to reach the object, so only one FakeBrowser may be alive at a
    // time.
    current_ = this;
    protocol.BrowserCallback = Callback;
  }
  ~FakeBrowser() { current_ = nullptr; }

  EFI_FORM_BROWSER2_PROTOCOL protocol{};
  // The element is 31 characters long. Its WIDTH of 4 bytes matches the 8 hex digits of VALUE.
  std::u16string results = u"OFFSET=0&WIDTH=4&VALUE=00000000";
  // An error here makes each retrieve for "Setup" fail with it, before any size check.
  EFI_STATUS retrieveStatus = EFI_SUCCESS;
  // Receives a copy of the text from each call that stores data, so a test can see both the
  // content and the number of calls.
  std::vector<std::u16string> handedBack;

 private:
  // Serves both directions: retrieve TRUE copies results out, FALSE records what the caller hands
  // in. A name other than "Setup" is refused before either.
  static EFI_STATUS EFIAPI Callback(CONST EFI_FORM_BROWSER2_PROTOCOL *, UINTN *size, EFI_STRING data,
                                    BOOLEAN retrieve, CONST EFI_GUID *, CONST CHAR16 *name) {
    FakeBrowser &self = *current_;
    if (name == nullptr || StrCmp16(name, u"Setup") != 0) return EFI_NOT_FOUND;
    if (!retrieve) {
      self.handedBack.emplace_back(data);
      return EFI_SUCCESS;
    }
    if (EFI_ERROR(self.retrieveStatus)) return self.retrieveStatus;
    // Sizes are in bytes and include the terminator: (31 + 1) * 2 = 64 for the default results.
    const UINTN needed = (self.results.size() + 1) * sizeof(CHAR16);
    // A short buffer is left untouched and the needed size is reported, so a caller can probe with
    // size 0, allocate and call again.
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(data, self.results.c_str(), needed);
    *size = needed;
    return EFI_SUCCESS;
  }
  static inline FakeBrowser *current_ = nullptr;
};

TEST_F(HiiServices, BrowserDataFromBlockHandsTheBlockToTheBrowser) {
  const UINT8 block[4] = {1, 2, 3, 4};
  // No browser protocol is installed yet, so this must run before the fake is put in place.
  EXPECT_EQ(SetBrowserDataFromBlock(sizeof(block), block, &kEngineListGuid, u"Setup"), EFI_NOT_FOUND);

  FakeBrowser browser;
  InstallFakeProtocol(EFI_FORM_BROWSER2_PROTOCOL_GUID, &browser.protocol);
  const UINTN before = OutstandingBlocks();
  ASSERT_EQ(SetBrowserDataFromBlock(sizeof(block), block, &kEngineListGuid, u"Setup"), EFI_SUCCESS);
  ASSERT_EQ(browser.handedBack.size(), 1u);
  // The bytes 1, 2, 3, 4 are read as one little-endian number and printed highest byte first,
  // which gives 04030201. The header with zero GUID, name and path is put in front of the
  // browser's own element.
  EXPECT_EQ(browser.handedBack[0],
            u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&OFFSET=0&WIDTH=4&VALUE=04030201");
  EXPECT_EQ(OutstandingBlocks(), before);

  // The block must cover what the browser asks for; every failure comes back as it is.
  EXPECT_EQ(SetBrowserDataFromBlock(2, block, &kEngineListGuid, u"Setup"), EFI_DEVICE_ERROR);
  EXPECT_EQ(SetBrowserDataFromBlock(sizeof(block), block, &kEngineListGuid, u"Other"), EFI_NOT_FOUND);
  browser.retrieveStatus = EFI_UNSUPPORTED;
  EXPECT_EQ(SetBrowserDataFromBlock(sizeof(block), block, &kEngineListGuid, u"Setup"), EFI_UNSUPPORTED);
  // Still the one string from the successful call: none of the failing calls stored anything.
  EXPECT_EQ(browser.handedBack.size(), 1u);
  EXPECT_EQ(OutstandingBlocks(), before);
}

// A driver's name table: which interface it offers, the languages it answers, and its names.
class FakeNamingDriver {
 public:
  // One block serves either GUID, because the two component name protocols share the same layout.
  // The null handle makes the firmware create a new one, which then stands for the driver. The
  // installed interface points into this object, so the object must stay where it is.
  FakeNamingDriver(EFI_BOOT_SERVICES *bs, const EFI_GUID &guid, std::vector<std::string> languages)
      : languages_(std::move(languages)) {
    block_.protocol.GetControllerName = GetControllerName;
    block_.owner = this;
    EFI_GUID copy = guid;
    EXPECT_EQ(bs->InstallProtocolInterface(&handle, &copy, EFI_NATIVE_INTERFACE, &block_.protocol), EFI_SUCCESS);
  }

  EFI_HANDLE handle = nullptr;
  // Each language code the driver was asked for, in order, including those it refused.
  std::vector<std::string> asked;

 private:
  // The protocol must stay the first member: GetControllerName casts its This pointer back to
  // Block to find the owner.
  struct Block {
    EFI_COMPONENT_NAME2_PROTOCOL protocol{};
    FakeNamingDriver *owner = nullptr;
  };
  static EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL *This, EFI_HANDLE, EFI_HANDLE child,
                                             CHAR8 *language, CHAR16 **name) {
    FakeNamingDriver &self = *reinterpret_cast<Block *>(This)->owner;
    self.asked.emplace_back(language);
    for (const std::string &l : self.languages_) {
      if (l == language) {
        *name = const_cast<CHAR16 *>(child ? u"Port 0 drive" : u"SATA controller");
        return EFI_SUCCESS;
      }
    }
    return EFI_UNSUPPORTED;
  }
  std::vector<std::string> languages_;
  Block block_;
};

inline constexpr EFI_GUID kBusProtocol = {0x5d1c2a42, 0x3b4e, 0x4f61, {0x9a, 0x7c, 1, 2, 3, 4, 5, 8}};

class ControllerNames : public EngineWorld {
 protected:
  void SetUp() override {
    EngineWorld::SetUp();
    // The interface is just the address of a byte; these tests rely on the handles and on who has
    // them open. The child gets a different protocol, so that it is a separate handle without the
    // bus.
    controller = InstallFakeProtocol(kBusProtocol, &bus_);
    child = InstallFakeProtocol(kImageMarkerGuid, &bus_);
  }

  // Leaves an open record on the controller, which is what the name lookup searches. The opener is
  // the controller itself for BY_DRIVER and the child handle for BY_CHILD_CONTROLLER.
  void Open(EFI_HANDLE agent, const EFI_GUID &guid, EFI_HANDLE opener, UINT32 attributes) {
    VOID *interface = nullptr;
    EFI_GUID copy = guid;
    ASSERT_EQ(bs()->OpenProtocol(controller, &copy, &interface, agent, opener, attributes), EFI_SUCCESS);
  }

  EFI_HANDLE controller = nullptr, child = nullptr;

 private:
  UINT8 bus_ = 0;
};

TEST_F(ControllerNames, AsksTheDriverThatHasTheControllerOpen) {
  FakeNamingDriver driver(bs(), EFI_COMPONENT_NAME2_PROTOCOL_GUID, {"en"});
  Open(driver.handle, kBusProtocol, controller, EFI_OPEN_PROTOCOL_BY_DRIVER);
  Open(driver.handle, kBusProtocol, child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);

  CHAR16 *name = nullptr;
  // Starts as TRUE so that the FALSE expected below must have been written by the call.
  BOOLEAN isChild = TRUE;
  ASSERT_TRUE(GetControllerNameOfHandle(controller, nullptr, &name, &isChild));
  EXPECT_EQ(std::u16string(name), u"SATA controller");
  EXPECT_FALSE(isChild);
  // The full code is tried first and refused, then the part before the '-', which this driver
  // knows.
  EXPECT_EQ(driver.asked, (std::vector<std::string>{"en-US", "en"}));

  ASSERT_TRUE(GetControllerNameOfHandle(controller, child, &name, &isChild));
  EXPECT_EQ(std::u16string(name), u"Port 0 drive");
  EXPECT_TRUE(isChild);
  // The names are constants of the driver, so the caller has nothing to free.
  EXPECT_EQ(OutstandingBlocks(), 0u);
}

TEST_F(ControllerNames, FallsBackToComponentNameInEng) {
  FakeNamingDriver driver(bs(), EFI_COMPONENT_NAME_PROTOCOL_GUID, {"eng"});
  Open(driver.handle, kBusProtocol, controller, EFI_OPEN_PROTOCOL_BY_DRIVER);
  CHAR16 *name = nullptr;
  // The last argument may be null when the caller does not need to know whether the name is a
  // child's.
  ASSERT_TRUE(GetControllerNameOfHandle(controller, nullptr, &name, nullptr));
  EXPECT_EQ(std::u16string(name), u"SATA controller");
  EXPECT_EQ(driver.asked, (std::vector<std::string>{"eng"}));
}

TEST_F(ControllerNames, SkipsDiskIoAndFindsNothingWithoutOpeners) {
  CHAR16 *name = nullptr;
  EXPECT_FALSE(GetControllerNameOfHandle(controller, nullptr, &name, nullptr));

  static UINT8 diskIo = 0;
  InstallFakeProtocol(EFI_DISK_IO_PROTOCOL_GUID, &diskIo, controller);
  // The driver knows "en-US", the first code asked for, so the failure below comes from the
  // skipped disk I/O record and not from a language it lacks.
  FakeNamingDriver driver(bs(), EFI_COMPONENT_NAME2_PROTOCOL_GUID, {"en-US"});
  Open(driver.handle, EFI_DISK_IO_PROTOCOL_GUID, controller, EFI_OPEN_PROTOCOL_BY_DRIVER);
  EXPECT_FALSE(GetControllerNameOfHandle(controller, nullptr, &name, nullptr));
  EXPECT_TRUE(driver.asked.empty());

  // A child record only names the child it was opened for.
  Open(driver.handle, kBusProtocol, child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  EXPECT_FALSE(GetControllerNameOfHandle(controller, imageHandle, &name, nullptr));
  EXPECT_TRUE(GetControllerNameOfHandle(controller, child, &name, nullptr));
  EXPECT_EQ(OutstandingBlocks(), 0u);
}

}  // namespace
}  // namespace vexo::test
