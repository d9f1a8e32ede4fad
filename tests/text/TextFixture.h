// A host platform with the headless console and a small HII (string store and a font of
// 8-pixel glyphs, 16 for CJK ideographs) for the text engine, in virtual time.
#pragma once

#include <uefi/HiiFont.h>
#include <uefi/HiiString.h>
#include <uefi/GlobalVariable.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "console/HostConsole.h"
#include "engine/core/DisplayWidth.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/Memory.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"
#include "engine/text/TextMessageBox.h"
#include "engine/text/TextPopupState.h"

namespace vexo::test {

// A minimal string and font service backed by one map. Package handles and languages are ignored,
// so an id means the same text everywhere. The static callbacks reach the map through current_, so
// only one instance can be in use at a time.
class FakeHii {
 public:
  FakeHii() {
    current_ = this;
    strings_.NewString = NewString;
    strings_.GetString = GetString;
    strings_.SetString = SetString;
    strings_.GetLanguages = GetLanguages;
    font_.GetGlyph = GetGlyph;
  }
  ~FakeHii() { current_ = nullptr; }

  EFI_HII_STRING_PROTOCOL *Strings() { return &strings_; }
  EFI_HII_FONT_PROTOCOL *Font() { return &font_; }
  // The database and routing interfaces are blank blocks. They give the engine non-null addresses
  // to locate, but nothing may be called through them, as they hold no functions.
  VOID *Database() { return &database_; }
  VOID *Routing() { return &routing_; }
  void Set(EFI_STRING_ID id, const std::u16string &text) { table_[id] = text; }
  // An unknown id reads as an empty string here, whereas the GetString callback answers
  // EFI_NOT_FOUND.
  std::u16string Get(EFI_STRING_ID id) const {
    auto it = table_.find(id);
    return it == table_.end() ? u"" : it->second;
  }

  static bool IsWide(CHAR16 c) { return c >= 0x4E00 && c <= 0x9FFF; }

 private:
  static EFI_STATUS EFIAPI NewString(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE, EFI_STRING_ID *Id,
                                     CONST CHAR8 *, CONST CHAR16 *, CONST EFI_STRING Text, CONST EFI_FONT_INFO *) {
    // New ids start at 1000, clear of the low ids that the tests set by hand. Entries are never
    // erased, so an id once given out stays taken.
    EFI_STRING_ID id = 1000;
    while (current_->table_.count(id)) ++id;
    current_->table_[id] = Text;
    *Id = id;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetString(CONST EFI_HII_STRING_PROTOCOL *, CONST CHAR8 *, EFI_HII_HANDLE,
                                     EFI_STRING_ID Id, EFI_STRING Out, UINTN *Size, EFI_FONT_INFO **) {
    auto it = current_->table_.find(Id);
    if (it == current_->table_.end()) return EFI_NOT_FOUND;
    // The size is in bytes and includes the terminator: "Ok" needs (2 + 1) * 2 = 6. A null or
    // short buffer gets this size back with EFI_BUFFER_TOO_SMALL, so a caller can ask first and
    // copy on a second call.
    const UINTN needed = (it->second.size() + 1) * sizeof(CHAR16);
    if (Out == nullptr || *Size < needed) {
      *Size = needed;
      return Out == nullptr && *Size == 0 ? EFI_BUFFER_TOO_SMALL : EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Out, it->second.c_str(), needed);
    *Size = needed;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetString(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE, EFI_STRING_ID Id,
                                     CONST CHAR8 *, CONST EFI_STRING Text, CONST EFI_FONT_INFO *) {
    // An unknown id is created here, not refused.
    current_->table_[Id] = Text;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetLanguages(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE, CHAR8 *Languages,
                                        UINTN *Size) {
    static const char kList[] = "en-US";
    // The same two-step protocol as for strings. The array size counts the terminator, so "en-US"
    // needs 6 bytes.
    if (Languages == nullptr || *Size < sizeof(kList)) {
      *Size = sizeof(kList);
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(Languages, kList, sizeof(kList));
    *Size = sizeof(kList);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetGlyph(CONST EFI_HII_FONT_PROTOCOL *, CHAR16 Char, CONST EFI_FONT_DISPLAY_INFO *,
                                    EFI_IMAGE_OUTPUT **Blt, UINTN *) {
    VOID *block = nullptr;
    // The image is a pool block handed over to the caller. It has no bitmap, so only its width and
    // height can be used: 16 pixels make a character two cells wide, 8 make it one.
    if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, sizeof(EFI_IMAGE_OUTPUT), &block))) return EFI_OUT_OF_RESOURCES;
    auto *image = static_cast<EFI_IMAGE_OUTPUT *>(block);
    image->Width = IsWide(Char) ? 16 : 8;
    image->Height = 19;
    image->Image.Bitmap = nullptr;
    *Blt = image;
    return EFI_SUCCESS;
  }

  static inline FakeHii *current_ = nullptr;
  EFI_HII_STRING_PROTOCOL strings_{};
  EFI_HII_FONT_PROTOCOL font_{};
  UINT64 database_[16]{};
  UINT64 routing_[16]{};
  std::map<EFI_STRING_ID, std::u16string> table_;
};

class TextFixture : public PlatformFixture {
 protected:
  // The order matters. The console and the HII protocols have to be installed before the engine
  // looks them up, and the screen buffers have to exist before UseGeometry clears them. The
  // engine's globals are reset first, so nothing carries over from an earlier test.
  void SetUp() override {
    PlatformFixture::SetUp();
    ResetEngineState();
    console_ = &platform().Attach(std::make_unique<host::HostConsole>());
    ASSERT_EQ(console_->InstallAll(st()), EFI_SUCCESS);
    InstallFakeProtocol(EFI_HII_STRING_PROTOCOL_GUID, hii_.Strings());
    InstallFakeProtocol(EFI_HII_FONT_PROTOCOL_GUID, hii_.Font());
    InstallFakeProtocol(EFI_HII_DATABASE_PROTOCOL_GUID, hii_.Database());
    InstallFakeProtocol(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, hii_.Routing());
    const char lang[] = "en-US";
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, sizeof(lang),
                                const_cast<char *>(lang)),
              EFI_SUCCESS);
    RunLibraryConstructors(&imageHandle_, st());
    // The fake string service ignores the package handle, so the address of a member is enough.
    gStartup.OwnHiiHandle = &ownPackage_;
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    // The language list is filled by hand with the one language that the fake service reports.
    PlatformLanguage english;
    english.Code = "en-US";
    english.WideCode = u"en-US";
    gHiiStrings.Languages.push_back(english);
    hii_.Set(56, u"Ok");
    hii_.Set(57, u"Cancel");
    hii_.Set(58, u"Yes");
    hii_.Set(59, u"No");
    ASSERT_EQ(AllocateScreenBuffers(7), EFI_SUCCESS);
    UseGeometry(100, 31);
  }

  // The timer goes first because its callback holds a pointer to this fixture. The engine's blocks
  // follow while the platform's pool still exists.
  void TearDown() override {
    if (scriptTimer_ != nullptr) bs()->CloseEvent(scriptTimer_);
    ResetEngineStateFreeing();
    PlatformFixture::TearDown();
  }

  // The console and the engine both at Columns x Rows, the screen cleared.
  void UseGeometry(UINT64 columns, UINT64 rows) {
    SetTextGeometry(columns, rows);
    ASSERT_EQ(SelectTextMode(), EFI_SUCCESS);
    ClearScreenAndConsole();
    // This flush uses up the dirty rows left by the clearing, so the first flush in a test writes
    // only what that test drew.
    FlushScreenBuffer();
  }

  // Frees the engine's blocks before the platform goes (the pool reports leaks).
  static void ResetEngineStateFreeing() {
    // A timed box can outlive its test, for example one shown for zero seconds, so it is destroyed
    // here through its method table. ResetEngineState has to come last, since it would wipe the
    // pointers that the steps before it free.
    if (gTextPopups.TimedBox != nullptr) kTextMessageBoxMethods.Base.Destroy(gTextPopups.TimedBox, 1);
    FreeGlyphWidthCacheForTest();
    FreeAndClearScreens();
    ResetEngineState();
  }
  static void FreeGlyphWidthCacheForTest() { FreeGlyphWidthCache(); }
  static void FreeAndClearScreens() {
    FreeAndClear(&gTextScreen.Screen);
    FreeAndClear(&gTextScreen.Shadow);
  }

  host::HostConsole &console() const { return *console_; }
  // The row is not checked and must lie within the console's lines.
  std::string Line(UINTN row) const { return console_->Text().ScreenLines()[row]; }
  std::string Screen() const {
    std::string all;
    for (const std::string &line : console_->Text().ScreenLines()) all += line + "\n";
    return all;
  }
  // Queues a key at once, for code that reads without waiting. A popup that blocks needs
  // ScriptFrom.
  void Press(UINT16 scan, CHAR16 c, UINT32 shift = 0) { console_->Keyboard().Press(scan, c, shift); }

  // Keys typed one every 200 ms of virtual time while the popup under test waits.
  struct ScriptKey {
    UINT16 scan;
    CHAR16 c;
  };
  // A second call replaces the keys and starts again at the first, but keeps the running timer, so
  // a test can script several popups in turn.
  void ScriptFrom(const std::vector<ScriptKey> &keys) {
    script_ = keys;
    next_ = 0;
    if (scriptTimer_ != nullptr) return;
    ASSERT_EQ(bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TypeNext, this, &scriptTimer_),
              EFI_SUCCESS);
    // The period counts units of 100 ns, so 2000000 is 200 ms.
    ASSERT_EQ(bs()->SetTimer(scriptTimer_, TimerPeriodic, 2000000), EFI_SUCCESS);
  }
  // Counts the keys handed to the keyboard, whether or not the popup has read them.
  size_t KeysTyped() const { return next_; }

  FakeHii hii_;

 private:
  static VOID EFIAPI TypeNext(EFI_EVENT, VOID *Context) {
    auto *self = static_cast<TextFixture *>(Context);
    // After the last key the timer goes on firing without effect, so a popup that still waits gets
    // no further input.
    if (self->next_ >= self->script_.size()) return;
    const ScriptKey &key = self->script_[self->next_++];
    self->Press(key.scan, key.c);
  }

  std::vector<ScriptKey> script_;
  size_t next_ = 0;
  EFI_EVENT scriptTimer_ = nullptr;
  host::HostConsole *console_ = nullptr;
  UINT64 imageHandle_ = 0;
  UINT64 ownPackage_ = 0;
};

}  // namespace vexo::test
