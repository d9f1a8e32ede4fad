// An HII String protocol in front of the host's that can refuse chosen calls, for the
// fall-backs a correct database never takes. It replaces the host's instance while it lives.
#pragma once

#include <uefi/Hii.h>

#include <string>
#include <vector>

namespace vexo::test {

// Calls pass through to the host unless a switch below refuses them. The switches can be changed
// at any time, as each call reads them anew. Lookups that begin while the object lives find this
// instance, since the host's is uninstalled meanwhile.
class ScriptedHiiString {
 public:
  ScriptedHiiString(EFI_BOOT_SERVICES *bs, EFI_HANDLE hostHandle, EFI_HII_STRING_PROTOCOL *host)
      : bs_(bs), hostHandle_(hostHandle), host_(host) {
    // The protocol functions are static and find the object through this pointer, so two instances
    // must not overlap.
    current_ = this;
    // Filled by position, so the order must follow the members of the protocol structure.
    block_.protocol = {NewString, GetString, SetString, GetLanguages, GetSecondaryLanguages};
    EFI_GUID guid = EFI_HII_STRING_PROTOCOL_GUID;
    // The host's instance goes first, so that a search by GUID can find only the scripted one.
    bs_->UninstallProtocolInterface(hostHandle_, &guid, host_);
    bs_->InstallProtocolInterface(&handle_, &guid, EFI_NATIVE_INTERFACE, &block_.protocol);
  }
  ~ScriptedHiiString() {
    EFI_GUID guid = EFI_HII_STRING_PROTOCOL_GUID;
    bs_->UninstallProtocolInterface(handle_, &guid, &block_.protocol);
    // Passing the remembered handle asks for the host's protocol to go back where it came from, so
    // later code in the same test finds it again.
    bs_->InstallProtocolInterface(&hostHandle_, &guid, EFI_NATIVE_INTERFACE, host_);
    current_ = nullptr;
  }

  bool failLanguages = false;        // GetLanguages answers EFI_NOT_FOUND
  bool nullProbeInvalid = false;     // GetString with no buffer answers EFI_INVALID_PARAMETER
  // Empty means that no language is refused.
  std::string failSetLanguage;       // SetString in this language fails once
  // Grows until a test clears it. Refused calls are listed too, and a null language appears as an
  // empty string.
  std::vector<std::string> gets;     // languages of every GetString, in order

 private:
  struct Block {
    EFI_HII_STRING_PROTOCOL protocol;
  };
  // Usable only while an object is alive, because current_ is null otherwise.
  static EFI_HII_STRING_PROTOCOL *Host() { return current_->host_; }

  static EFI_STATUS EFIAPI NewString(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE list, EFI_STRING_ID *id,
                                     CONST CHAR8 *language, CONST CHAR16 *name, CONST EFI_STRING text,
                                     CONST EFI_FONT_INFO *font) {
    // The host gets its own protocol pointer as This, not the scripted one it knows nothing about.
    return Host()->NewString(Host(), list, id, language, name, text, font);
  }
  static EFI_STATUS EFIAPI GetString(CONST EFI_HII_STRING_PROTOCOL *, CONST CHAR8 *language, EFI_HII_HANDLE list,
                                     EFI_STRING_ID id, EFI_STRING text, UINTN *size, EFI_FONT_INFO **font) {
    // Recorded before the refusal below, so a probe and its repetition show up as two entries.
    current_->gets.emplace_back(language ? language : "");
    // Only the call without a buffer is refused; the same request with a buffer reaches the host.
    if (current_->nullProbeInvalid && text == nullptr) return EFI_INVALID_PARAMETER;
    return Host()->GetString(Host(), language, list, id, text, size, font);
  }
  static EFI_STATUS EFIAPI SetString(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE list, EFI_STRING_ID id,
                                     CONST CHAR8 *language, CONST EFI_STRING text, CONST EFI_FONT_INFO *font) {
    if (language != nullptr && current_->failSetLanguage == language) {
      // Cleared at once, so that a second attempt in the same language goes through to the host.
      current_->failSetLanguage.clear();
      return EFI_OUT_OF_RESOURCES;
    }
    return Host()->SetString(Host(), list, id, language, text, font);
  }
  static EFI_STATUS EFIAPI GetLanguages(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE list, CHAR8 *languages,
                                        UINTN *size) {
    if (current_->failLanguages) return EFI_NOT_FOUND;
    return Host()->GetLanguages(Host(), list, languages, size);
  }
  static EFI_STATUS EFIAPI GetSecondaryLanguages(CONST EFI_HII_STRING_PROTOCOL *, EFI_HII_HANDLE list,
                                                 CONST CHAR8 *primary, CHAR8 *languages, UINTN *size) {
    return Host()->GetSecondaryLanguages(Host(), list, primary, languages, size);
  }

  static inline ScriptedHiiString *current_ = nullptr;
  EFI_BOOT_SERVICES *bs_;
  EFI_HANDLE hostHandle_;
  EFI_HII_STRING_PROTOCOL *host_;
  // Starts null, so that installing creates a separate handle for the scripted protocol.
  EFI_HANDLE handle_ = nullptr;
  Block block_{};
};

}  // namespace vexo::test
