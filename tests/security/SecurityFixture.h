// The text-engine world plus what the password and drive code reads: the engine's strings,
// the "OzrVynSetup" variable, a small variable cache and a key script that also types while
// a TPL_CALLBACK notify waits for keys.
#pragma once

#include <uefi/StatusCode.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/flow/BootFlowState.h"
#include "boot/security/SecurityState.h"
#include "boot/security/SetupPasswords.h"
#include "engine/cache/VariableCache.h"
#include "engine/forms/FormsState.h"
#include "security/SecretScan.h"
#include "text/TextFixture.h"

namespace vexo::test {

// Builds the state the tests start from and clears it again. Type feeds keys through a timer event
// whose callback, TypeNext, runs at a higher priority than the code waiting for them. Variables
// are stored and read through the runtime services, while the cache helpers fill gVariableCache by
// hand. The globals outlive a single test, so they are reset both before and after it.
class SecurityFixture : public TextFixture {
 protected:
  static constexpr UINT32 kCacheEntries = 8;

  void SetUp() override {
    TextFixture::SetUp();
    ResetFormsState();
    ResetSecurityState();
    ResetBootFlowState();
    // The code under test asks for these texts by number and tests search the console for their
    // wording, so both matter: 155, for example, is the message expected when a password is
    // refused for an unknown drive.
    const std::pair<EFI_STRING_ID, const char16_t *> strings[] = {
        {19, u"Enter Password"},
        {20, u"Invalid Password"},
        {155, u"Setting password is not supported for this drive"},
        {157, u"Invalid Password. HDD is Locked"},
        {158, u"HDD"},
        {159, u"Enter User password:"},
        {160, u"Enter Master password:"},
        {161, u"Power-off the system and then power it on to unlock the drive"},
        {162, u"Press ESC To Enter Master Password"},
    };
    for (const auto &[id, text] : strings) hii_.Set(id, text);
  }

  void TearDown() override {
    // The timer goes first, as its callback holds a pointer to this fixture. The base goes last,
    // because freeing the cache comes before its world is taken down.
    if (keyTimer_ != nullptr) bs()->CloseEvent(keyTimer_);
    ResetSecurityState();
    FreeCache();
    ResetFormsState();
    ResetBootFlowState();
    TextFixture::TearDown();
  }

  // Keys typed one every 200 ms of virtual time at TPL_NOTIFY; text keys are characters,
  // "\x1b" is Esc and "\r" Enter.
  void Type(const std::u16string &keys) {
    // A new script replaces whatever was left of the old one; the event is created once and only
    // re-armed after that.
    keys_ = keys;
    nextKey_ = 0;
    if (keyTimer_ == nullptr) {
      ASSERT_EQ(bs()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, TypeNext, this, &keyTimer_), EFI_SUCCESS);
    }
    // The period counts units of 100 ns, so 2000000 of them make 200 ms.
    ASSERT_EQ(bs()->SetTimer(keyTimer_, TimerPeriodic, 2000000), EFI_SUCCESS);
  }
  // True once the last key has been sent, and at once for an empty script; it does not tell
  // whether the key was read.
  bool AllTyped() const { return nextKey_ >= keys_.size(); }

  // "OzrVynSetup" with the two 40-byte fields and the quiet-boot byte.
  void StoreSetupVariable(const EngineSetupRecord &record, UINTN size = sizeof(EngineSetupRecord)) {
    // A size below the record's stores a cut-off variable; it must not exceed the record, whose
    // bytes are the source.
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(kEngineSetupVariableName),
                                const_cast<EFI_GUID *>(&kEngineSetupVariableGuid),
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, size,
                                const_cast<EngineSetupRecord *>(&record)),
              EFI_SUCCESS);
  }
  static EngineSetupRecord Passwords(const char16_t *user, const char16_t *admin) {
    EngineSetupRecord record{};
    // A null password leaves its field zeroed, which counts as not set.
    if (user != nullptr) {
      EXPECT_EQ(EncodePasswordField(user, kPasswordChars, record.UserPassword), EFI_SUCCESS);
    }
    if (admin != nullptr) {
      EXPECT_EQ(EncodePasswordField(admin, kPasswordChars, record.AdminPassword), EFI_SUCCESS);
    }
    record.QuietBoot = 1;
    return record;
  }
  std::vector<UINT8> ReadVariable(const CHAR16 *name, const EFI_GUID &guid) {
    UINTN size = 0;
    UINT8 *bytes = static_cast<UINT8 *>(ReadVariableAlloc(name, &guid, nullptr, &size));
    std::vector<UINT8> copy;
    // A variable that cannot be read gives an empty vector, so check the size before casting the
    // bytes to a record.
    if (bytes != nullptr) copy.assign(bytes, bytes + size);
    FreeAndClear(&bytes);
    return copy;
  }

  // A working copy of kCacheEntries variables; entry Index gets Bytes.
  void CacheEntry(UINT32 index, const std::vector<UINT8> &bytes) {
    if (gVariableCache.Working == nullptr) {
      gVariableCache.WorkingCount = kCacheEntries;
      gVariableCache.Working =
          static_cast<VariableCacheEntry *>(AllocateZeroPool(sizeof(VariableCacheEntry) * kCacheEntries));
    }
    VariableCacheEntry &entry = gVariableCache.Working[index];
    FreeAndClear(&entry.Bytes);
    entry.Bytes = static_cast<UINT8 *>(AllocateZeroPool(bytes.size()));
    std::memcpy(entry.Bytes, bytes.data(), bytes.size());
    entry.Size = bytes.size();
    entry.Capacity = bytes.size();
  }

  bool LogContains(const std::string &fragment) { return platform().StatusCodes().Contains(fragment); }
  size_t CodeCount(EFI_STATUS_CODE_VALUE value) {
    size_t n = 0;
    // Counts since the records were last cleared, so tests with several cases clear them in
    // between.
    for (const auto &record : platform().StatusCodes().Records()) n += record.value == value;
    return n;
  }

  // Whether any variable in the store holds Text as 8-bit or UTF-16 bytes (either case).
  bool AnyVariableHolds(const std::string &text) { return StoreHoldsSecret(rt(), text); }

  void FreeCache() {
    if (gVariableCache.Working == nullptr) return;
    // The entries' buffers go before the table, which holds the only pointers to them.
    for (UINT32 i = 0; i < kCacheEntries; ++i) FreeAndClear(&gVariableCache.Working[i].Bytes);
    FreeAndClear(&gVariableCache.Working);
    gVariableCache.WorkingCount = 0;
  }

  // Sends one key per tick and cancels the timer on the tick after the last one; the event stays
  // open for the next script.
  static VOID EFIAPI TypeNext(EFI_EVENT, VOID *Context) {
    auto *self = static_cast<SecurityFixture *>(Context);
    if (self->nextKey_ >= self->keys_.size()) {
      self->bs()->SetTimer(self->keyTimer_, TimerCancel, 0);
      return;
    }
    const CHAR16 c = self->keys_[self->nextKey_++];
    // Esc has no character and goes out as a scan code; the other keys, Enter included, go out as
    // characters.
    if (c == 0x1b) {
      self->Press(SCAN_ESC, 0);
    } else {
      self->Press(0, c);
    }
  }

  std::u16string keys_;
  size_t nextKey_ = 0;
  EFI_EVENT keyTimer_ = nullptr;
};

}  // namespace vexo::test
