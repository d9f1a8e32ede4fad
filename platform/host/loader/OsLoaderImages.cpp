#include "platform/host/loader/OsLoaderImages.h"

#include <uefi/GlobalVariable.h>
#include <uefi/LoadedImage.h>
#include <uefi/SimpleText.h>

#include <memory>

#include "Platform.h"
#include "lib/DevicePathLib.h"
#include "lib/LoadOption.h"
#include "lib/Utf16.h"
#include "platform/host/fv/HostEntryRegistry.h"

namespace vexo::host {
namespace {

LoaderOutcome &Outcome() {
  Platform &platform = *Platform::Current();
  if (LoaderOutcome *outcome = platform.Find<LoaderOutcome>()) return *outcome;
  return platform.Attach(std::make_unique<LoaderOutcome>());
}

EFI_LOADED_IMAGE_PROTOCOL *LoadedImageOf(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  EFI_LOADED_IMAGE_PROTOCOL *loaded = nullptr;
  return EFI_ERROR(st->BootServices->HandleProtocol(image, &guid, (VOID **)&loaded)) ? nullptr : loaded;
}

LoaderStart RecordStart(const char *entry, EFI_LOADED_IMAGE_PROTOCOL *loaded) {
  LoaderStart start;
  start.entry = entry;
  if (loaded != nullptr && loaded->LoadOptions != nullptr) {
    auto *bytes = static_cast<const UINT8 *>(loaded->LoadOptions);
    start.loadOptions.assign(bytes, bytes + loaded->LoadOptionsSize);
  }
  return start;
}

// The load options read as UTF-16 text, up to a terminator or their end.
std::u16string OptionsText(const std::vector<UINT8> &options) {
  std::u16string text;
  for (UINTN i = 0; i + 1 < options.size(); i += 2) {
    const char16_t c = (char16_t)(options[i] | (options[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// The description of the option "BootCurrent" names, or empty.
std::u16string BootCurrentDescription(EFI_SYSTEM_TABLE *st) {
  EFI_RUNTIME_SERVICES *rt = st->RuntimeServices;
  UINT16 current = 0;
  UINTN size = sizeof(current);
  auto *guid = const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE);
  if (EFI_ERROR(rt->GetVariable(const_cast<CHAR16 *>(u"BootCurrent"), guid, nullptr, &size, &current))) return {};
  std::u16string name = OptionVariableName(u"Boot", current);
  std::vector<UINT8> data(4096);
  size = data.size();
  if (EFI_ERROR(rt->GetVariable(name.data(), guid, nullptr, &size, data.data()))) return {};
  LoadOptionFields option;
  if (EFI_ERROR(ReadLoadOption(data.data(), size, &option))) return {};
  return option.Description;
}

EFI_STATUS EFIAPI BootingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  EFI_LOADED_IMAGE_PROTOCOL *loaded = LoadedImageOf(image, st);
  LoaderStart start = RecordStart(kOsLoaderEntry, loaded);
  start.description = OptionsText(start.loadOptions);
  if (start.description.empty()) start.description = BootCurrentDescription(st);
  if (start.description.empty() && loaded != nullptr) start.description = FormatDevicePath(loaded->FilePath);
  std::u16string line = u"Booting " + start.description + u"\r\n";
  if (st->ConOut != nullptr) st->ConOut->OutputString(st->ConOut, line.data());
  Outcome().starts.push_back(std::move(start));
  st->RuntimeServices->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;  // not reached: ResetSystem unwinds to the harness
}

EFI_STATUS EFIAPI FailingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  Outcome().starts.push_back(RecordStart(kFailingLoaderEntry, LoadedImageOf(image, st)));
  return kFailingLoaderStatus;
}

EFI_STATUS EFIAPI ViolatingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  Outcome().starts.push_back(RecordStart(kViolatingLoaderEntry, LoadedImageOf(image, st)));
  return EFI_SECURITY_VIOLATION;
}

}  // namespace

std::u16string LoaderOutcome::Booted() const {
  for (const LoaderStart &start : starts) {
    if (start.entry == kOsLoaderEntry) return start.description;
  }
  return {};
}

void RegisterOsLoaderEntryPoints() {
  RegisterHostEntryPoint(kOsLoaderEntry, BootingLoaderEntry);
  RegisterHostEntryPoint(kFailingLoaderEntry, FailingLoaderEntry);
  RegisterHostEntryPoint(kViolatingLoaderEntry, ViolatingLoaderEntry);
}

LoaderOutcome *FindLoaderOutcome(Platform &platform) { return platform.Find<LoaderOutcome>(); }

}  // namespace vexo::host
