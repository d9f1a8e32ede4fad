/*
 * Passes a block of variable bytes to the form browser as a configuration string. The browser's
 * current results are fetched and stripped of their values, which turns them into a request;
 * Config Routing answers it from the block, and the answer goes back to the browser. Both protocol
 * pointers are cached in gHiiStrings, so later calls skip the lookup.
 */
#include "engine/hii/BrowserData.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

// Routing placeholders: the browser resolves the varstore from the GUID and name it is given.
constexpr CHAR16 kRequestHeader[] = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
// Leaves out the terminator, so the browser's results can follow the header directly: 56
// characters, 112 bytes.
constexpr UINTN kHeaderChars = sizeof(kRequestHeader) / sizeof(CHAR16) - 1;
static_assert(kHeaderChars * sizeof(CHAR16) == 112);
constexpr CHAR16 kValueLabel[] = u"&VALUE=";
constexpr UINTN kValueLabelChars = sizeof(kValueLabel) / sizeof(CHAR16) - 1;

template <class T>
EFI_STATUS LocateOnce(const EFI_GUID &guid, T **slot) {
  // The slot is filled only by a successful lookup, so a failed one is tried again on the next
  // call.
  if (*slot != nullptr) return EFI_SUCCESS;
  if (gBS == nullptr) return EFI_NOT_FOUND;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &interface)) || interface == nullptr) {
    return EFI_NOT_FOUND;
  }
  *slot = static_cast<T *>(interface);
  return EFI_SUCCESS;
}

}  // namespace

VOID RemoveValueElements(CHAR16 *Config) {
  if (Config == nullptr) return;
  // The write position never passes the read position, so shrinking in place works.
  // "&WIDTH=1&VALUE=05&OFFSET=4" becomes "&WIDTH=1&OFFSET=4": the '&' after a value stays, as it
  // opens the next element.
  CHAR16 *out = Config;
  for (const CHAR16 *in = Config; *in != 0;) {
    if (StrnCmp16(in, kValueLabel, kValueLabelChars) == 0) {
      in += kValueLabelChars;
      while (*in != 0 && *in != u'&') ++in;
      continue;
    }
    *out++ = *in++;
  }
  *out = 0;
}

EFI_STATUS SetBrowserDataFromBlock(UINTN BlockSize, const UINT8 *Block, const EFI_GUID *VarStoreGuid,
                                   const CHAR16 *VarStoreName) {
  if (Block == nullptr) return EFI_INVALID_PARAMETER;
  if (EFI_ERROR(LocateOnce(EFI_FORM_BROWSER2_PROTOCOL_GUID, &gHiiStrings.FormBrowser)) ||
      EFI_ERROR(LocateOnce(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &gHiiStrings.BrowserConfigRouting))) {
    return EFI_NOT_FOUND;
  }
  EFI_FORM_BROWSER2_PROTOCOL *browser = gHiiStrings.FormBrowser;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = gHiiStrings.BrowserConfigRouting;

  UINTN resultsSize = 0;
  EFI_STATUS status = browser->BrowserCallback(browser, &resultsSize, nullptr, TRUE, VarStoreGuid, VarStoreName);
  // A call with no buffer is expected to report the needed size; even a success is turned into
  // EFI_NOT_FOUND here.
  if (status != EFI_BUFFER_TOO_SMALL) return EFI_ERROR(status) ? status : EFI_NOT_FOUND;

  // One character more than the results need keeps the request terminated whatever they hold.
  const UINTN requestBytes = resultsSize + sizeof(kRequestHeader);
  auto *request = static_cast<CHAR16 *>(AllocateZeroPool(requestBytes));
  if (request == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(request, kRequestHeader, kHeaderChars * sizeof(CHAR16));
  UINTN size = resultsSize;
  status = browser->BrowserCallback(browser, &size, request + kHeaderChars, TRUE, VarStoreGuid, VarStoreName);
  if (EFI_ERROR(status)) {
    FreeAndClear(&request);
    return status;
  }
  RemoveValueElements(request);

  EFI_STRING config = nullptr;
  EFI_STRING progress = nullptr;
  status = routing->BlockToConfig(routing, request, Block, BlockSize, &config, &progress);
  FreeAndClear(&request);
  if (EFI_ERROR(status)) {
    FreeAndClear(&config);
    return status;
  }
  UINTN configSize = StrSize16(config);
  status = browser->BrowserCallback(browser, &configSize, config, FALSE, VarStoreGuid, VarStoreName);
  // The answer string is owned here and freed whether or not the browser accepted it.
  FreeAndClear(&config);
  return status;
}

}  // namespace vexo
