/*
 * Reads and writes setup variables that belong to a driver by exchanging configuration text with
 * the HII protocols. Both directions start from the same header, which names the variable and the
 * device path of the driver owning its package list. A read appends a request, sends it to the
 * driver itself for name/value storage or to the routing protocol for buffer storage, checks the
 * answer's shape and only then decodes its hex digits. A write appends the encoded data and goes
 * through the routing protocol for both kinds. The calls into the protocols run inside a
 * ConfigCallScope.
 */
#include "engine/cache/VarStoreConfig.h"

#include <uefi/HiiConfig.h>
#include <uefi/HiiDatabase.h>

#include <cstring>

#include "engine/cache/ConfigHexText.h"
#include "engine/cache/VariableStores.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/ConfigString.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr EFI_GUID kUndiNvDataGuid = {0xa31abb16, 0xc627, 0x475b, {0x98, 0x8e, 0x7e, 0xe0, 0x77, 0x67, 0x40, 0xf3}};

bool IsNameValue(const SetupVariable *Record) { return (Record->VariableFlags & kVariableNameValue) != 0; }

std::u16string NameText(const SetupVariable *Record) {
  auto name = VariableNameOf(*Record);
  return std::u16string(name.data());
}

// LocateHiiProtocols has to succeed before the database pointer in gStartup is used, and its
// failure is passed on.
EFI_STATUS DriverHandleOf(const SetupVariable *Record, EFI_HANDLE *Driver) {
  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_HII_DATABASE_PROTOCOL *db = gStartup.HiiDatabase;
  return db->GetPackageListHandle(db, (EFI_HII_HANDLE)(UINTN)Record->HiiHandle, Driver);
}

// Pushes the record's callback context and marks the config call for the scope's lifetime.
class ConfigCallContext {
 public:
  // The push is skipped for a record without a package list. A failed push is only remembered, so
  // the config call still goes ahead.
  explicit ConfigCallContext(const SetupVariable *Record)
      : pushed_(Record->HiiHandle != 0 &&
                !EFI_ERROR(PushCallbackContext((EFI_HII_HANDLE)(UINTN)Record->HiiHandle, 0))) {}
  ~ConfigCallContext() {
    // Undone only after a successful push, which keeps the two calls paired.
    if (pushed_) PushCallbackContext(nullptr, 0);
  }

 private:
  // Declared before pushed_, so the scope begins before the context is pushed and ends after the
  // destructor body has undone the push.
  ConfigCallScope scope_;
  bool pushed_;
};

}  // namespace

EFI_STATUS BuildVariableConfigHdr(const SetupVariable *Record, std::u16string *Header) {
  if (Record == nullptr || Header == nullptr) return EFI_INVALID_PARAMETER;
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status = DriverHandleOf(Record, &driver);
  if (EFI_ERROR(status)) return status;
  VOID *path = nullptr;
  status = gBS->HandleProtocol(driver, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path);
  if (EFI_ERROR(status)) return status;
  const UINTN pathSize = DevicePathSize(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path));
  if (pathSize == 0) return EFI_NOT_FOUND;
  // Cleared only after the lookups have succeeded, so a failure up to here leaves the caller's
  // string as it was.
  Header->clear();
  AppendConfigHeader(*Header, Record->VariableGuid, NameText(Record), path, pathSize);
  return EFI_SUCCESS;
}

// Each key is searched for behind the previous one, so other text may stand between them but their
// order counts. "GUID=1&NAME=2&PATH=3" passes as a name/value answer, but as a buffer answer it
// gives EFI_NOT_FOUND because "&OFFSET=" is missing.
EFI_STATUS CheckConfigResults(std::u16string_view Answer, BOOLEAN NameValue) {
  if (Answer.substr(0, 5) != u"GUID=") return EFI_NOT_FOUND;
  static constexpr std::u16string_view kKeys[] = {u"&NAME=", u"&PATH=", u"&OFFSET=", u"&WIDTH=", u"&VALUE="};
  const UINTN keys = NameValue ? 2 : 5;
  UINTN at = 5;
  for (UINTN k = 0; k < keys; ++k) {
    at = Answer.find(kKeys[k], at);
    if (at == std::u16string_view::npos) return EFI_NOT_FOUND;
    at += kKeys[k].size();
  }
  return EFI_SUCCESS;
}

// For a name/value record Offset is not used and Width sets the size of the result; for a buffer
// record the digits in the answer set it. The outputs are cleared before the first lookup, so
// after a later failure they hold null and 0.
EFI_STATUS ExtractVariableConfig(const SetupVariable *Record, UINT8 **Value, UINTN *Size, UINT32 Offset,
                                 UINTN Width) {
  if (Record == nullptr || Value == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  *Value = nullptr;
  *Size = 0;
  std::u16string request;
  EFI_STATUS status = BuildVariableConfigHdr(Record, &request);
  if (EFI_ERROR(status)) return status;
  const bool nameValue = IsNameValue(Record);
  const std::u16string name = NameText(Record);
  if (nameValue) {
    request += u"&";
    request += name;
  } else {
    AppendConfigText(request, "&OFFSET=");
    AppendConfigUint(request, Offset);
    AppendConfigText(request, "&WIDTH=");
    AppendConfigUint(request, Width);
  }

  EFI_STRING progress = nullptr;
  EFI_STRING results = nullptr;
  {
    // The block ends the callback context as soon as the driver has answered, before the answer is
    // decoded.
    ConfigCallContext context(Record);
    if (nameValue) {
      EFI_HANDLE driver = nullptr;
      status = DriverHandleOf(Record, &driver);
      VOID *access = nullptr;
      if (!EFI_ERROR(status)) {
        status = gBS->HandleProtocol(driver, const_cast<EFI_GUID *>(&EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID), &access);
      }
      if (!EFI_ERROR(status)) {
        auto *protocol = static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL *>(access);
        status = protocol->ExtractConfig(protocol, request.data(), &progress, &results);
      }
    } else {
      EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = gStartup.HiiConfigRouting;
      status = routing ? routing->ExtractConfig(routing, request.data(), &progress, &results) : EFI_NOT_READY;
    }
  }
  if (EFI_ERROR(status) || results == nullptr) {
    // Results may have been set even though the call failed, so it is released on this path too.
    FreeAndClear(&results);
    return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
  }
  // Working on an own copy lets the protocol's string be freed once, ahead of the many exits
  // below.
  const std::u16string answer(results);
  FreeAndClear(&results);
  status = CheckConfigResults(answer, nameValue);
  if (EFI_ERROR(status)) return status;

  std::u16string_view digits;
  UINTN bufferSize = 0;
  if (nameValue) {
    // The leading "&" and the closing "=" keep a name from matching inside a longer one: "&AB=" is
    // not found in "&XAB=1".
    const std::u16string key = u"&" + name + u"=";
    const UINTN at = answer.find(key);
    if (at == std::u16string::npos) return EFI_NOT_FOUND;
    digits = std::u16string_view(answer).substr(at + key.size());
    // The name's value is a hex number of at least one digit; "&<name>=" alone is no value.
    if (digits.empty() || ConfigHexDigit(digits[0]) < 0) return EFI_NOT_FOUND;
    bufferSize = Width;
  } else {
    // The key must be there, since CheckConfigResults has accepted the answer; 7 is the length of
    // "&VALUE=".
    const UINTN at = answer.find(u"&VALUE=");
    digits = std::u16string_view(answer).substr(at + 7);
    // The first pass has no buffer and only yields the byte count; the second pass, after the
    // allocation, decodes into it.
    HexTextToBytes(digits, nullptr, &bufferSize, nullptr);
  }
  // An empty value is a success with a null *Value and a *Size of 0, so callers have to test the
  // pointer as well as the status.
  if (bufferSize == 0) return EFI_SUCCESS;
  auto *bytes = static_cast<UINT8 *>(AllocateZeroPool(bufferSize));
  if (bytes == nullptr) return EFI_OUT_OF_RESOURCES;
  status = nameValue ? HexTextToValue(bytes, digits, Width) : HexTextToBytes(digits, bytes, &bufferSize, nullptr);
  if (EFI_ERROR(status)) {
    FreeAndClear(&bytes);
    return status;
  }
  *Value = bytes;
  *Size = bufferSize;
  return EFI_SUCCESS;
}

EFI_STATUS RouteVariableConfig(const SetupVariable *Record, const VOID *Data, UINTN Size) {
  if (Record == nullptr || Data == nullptr) return EFI_INVALID_PARAMETER;
  // This one variable is reported as written without any call to its driver.
  if (NameText(Record) == u"UndiNVData" && Record->VariableGuid == kUndiNvDataGuid) return EFI_SUCCESS;
  std::u16string text;
  EFI_STATUS status = BuildVariableConfigHdr(Record, &text);
  if (EFI_ERROR(status)) return status;
  if (IsNameValue(Record)) {
    text += u"&" + NameText(Record) + u"=";
    ValueToConfigText(text, Data, Size);
  } else {
    // The data is sent as one block from offset 0, so Data has to hold the variable from its
    // start.
    AppendConfigText(text, "&OFFSET=0&WIDTH=");
    AppendConfigUint(text, Size);
    AppendConfigText(text, "&VALUE=");
    BytesToHexText(text, Data, Size);
  }
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = gStartup.HiiConfigRouting;
  if (routing == nullptr) return EFI_NOT_READY;
  ConfigCallScope scope;
  EFI_STRING progress = nullptr;
  return routing->RouteConfig(routing, text.data(), &progress);
}

}  // namespace vexo
