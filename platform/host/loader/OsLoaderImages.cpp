/*
 * Provides loader entry points that record how they were started instead of loading a system. Each
 * one copies its load options into a LoaderStart and appends it to the platform's LoaderOutcome,
 * which tests read afterwards. BootingLoaderEntry also works out the boot option and a title,
 * shows them on the screen, waits and shuts down; the other two return an error right after
 * recording. Legacy boots enter the same list through RecordLegacyBoot, so the list keeps the
 * order of all recorded starts.
 */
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
#include "platform/host/loader/StandInScreen.h"

namespace vexo::host {
namespace {

// Finds the current platform's record or attaches an empty one on first use, so a platform where
// nothing was recorded through here or RecordLegacyBoot has none.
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

// Copies the load options, because they belong to the loaded image while the record stays with the
// platform. Missing options leave the list empty.
LoaderStart RecordStart(const char *entry, EFI_LOADED_IMAGE_PROTOCOL *loaded) {
  LoaderStart start;
  start.entry = entry;
  if (loaded != nullptr && loaded->LoadOptions != nullptr) {
    auto *bytes = static_cast<const UINT8 *>(loaded->LoadOptions);
    start.loadOptions.assign(bytes, bytes + loaded->LoadOptionsSize);
  }
  return start;
}

// The load options read as UTF-16 text, up to a terminator or their end; empty when they are
// not printable text (a boot manager's binary tag, say).
std::u16string OptionsText(const std::vector<UINT8> &options) {
  std::u16string text;
  // Takes two bytes at a time, low byte first: 71 00 75 00 reads as "qu". A single byte left over
  // at the end is ignored.
  for (UINTN i = 0; i + 1 < options.size(); i += 2) {
    const char16_t c = (char16_t)(options[i] | (options[i + 1] << 8));
    if (c == 0) break;
    // One character outside printable ASCII discards the whole text, including what was already
    // read.
    if (c < 0x20 || c > 0x7E) return {};
    text.push_back(c);
  }
  return text;
}

// "BootCurrent" and the option it names; false when there is none.
bool ReadBootCurrent(EFI_SYSTEM_TABLE *st, UINT16 *current, LoadOptionFields *record) {
  EFI_RUNTIME_SERVICES *rt = st->RuntimeServices;
  UINTN size = sizeof(*current);
  auto *guid = const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE);
  if (EFI_ERROR(rt->GetVariable(const_cast<CHAR16 *>(u"BootCurrent"), guid, nullptr, &size, current))) return false;
  std::u16string name = BootOptionName(*current);
  std::vector<UINT8> data(4096);
  // GetVariable takes the buffer size and returns the size of the data, which is then the length
  // to parse. An option above 4096 bytes does not fit and counts as unreadable.
  size = data.size();
  if (EFI_ERROR(rt->GetVariable(name.data(), guid, nullptr, &size, data.data()))) return false;
  return !EFI_ERROR(ReadLoadOption(data.data(), size, record));
}

// The image's whole path: its device's path followed by its file path.
std::u16string ImagePathText(EFI_SYSTEM_TABLE *st, EFI_LOADED_IMAGE_PROTOCOL *loaded) {
  if (loaded == nullptr) return {};
  EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_DEVICE_PATH_PROTOCOL *device = nullptr;
  std::u16string text;
  if (loaded->DeviceHandle != nullptr &&
      !EFI_ERROR(st->BootServices->HandleProtocol(loaded->DeviceHandle, &guid, (VOID **)&device)) && device != nullptr) {
    text = FormatDevicePath(device);
  }
  if (loaded->FilePath != nullptr) {
    const std::u16string file = FormatDevicePath(loaded->FilePath);
    // The separator is added only when both parts have text, so neither part alone gains a stray
    // slash.
    text += text.empty() || file.empty() ? file : u"/" + file;
  }
  return text;
}

// The title falls back in steps: printable load options, then the boot option's description, then
// the image path.
EFI_STATUS EFIAPI BootingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  EFI_LOADED_IMAGE_PROTOCOL *loaded = LoadedImageOf(image, st);
  LoaderStart start = RecordStart(kOsLoaderEntry, loaded);
  LoadOptionFields option;
  UINT16 current = 0;
  // The option number is kept only if its record could be read too; otherwise start.option stays
  // empty and the screen omits that line.
  if (ReadBootCurrent(st, &current, &option)) start.option = current;
  start.description = OptionsText(start.loadOptions);
  if (start.description.empty()) start.description = option.Description;
  start.path = ImagePathText(st, loaded);
  if (start.description.empty()) start.description = start.path;

  std::vector<std::u16string> lines;
  if (start.option) lines.push_back(u"Boot option: " + BootOptionName(*start.option) + u" \"" + option.Description + u"\"");
  if (!start.path.empty()) lines.push_back(u"Loaded from: " + start.path);
  lines.push_back(u"");
  lines.push_back(u"The OS loader stand-in of the simulated board: nothing more boots.");
  ShowStandInScreen(st, u"Booting " + start.description, lines);
  // Recorded before the wait and the reset, since nothing after the reset runs. It follows the
  // screen call because the move empties the description used in the title.
  Outcome().starts.push_back(std::move(start));
  WaitOnStandInScreen(st);
  st->RuntimeServices->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;  // not reached: ResetSystem unwinds to the harness
}

// Records its start and returns a fixed error, so the boot manager sees a loader that ran and came
// back.
EFI_STATUS EFIAPI FailingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  Outcome().starts.push_back(RecordStart(kFailingLoaderEntry, LoadedImageOf(image, st)));
  return kFailingLoaderStatus;
}

// Differs from the failing loader in its status: the image did run, yet it reports a security
// violation.
EFI_STATUS EFIAPI ViolatingLoaderEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  Outcome().starts.push_back(RecordStart(kViolatingLoaderEntry, LoadedImageOf(image, st)));
  return EFI_SECURITY_VIOLATION;
}

}  // namespace

// Leaves description unchanged when the result is false, though current may already have been
// overwritten.
bool ReadBootCurrentOption(EFI_SYSTEM_TABLE *st, UINT16 *current, std::u16string *description) {
  LoadOptionFields record;
  if (!ReadBootCurrent(st, current, &record)) return false;
  *description = record.Description;
  return true;
}

std::u16string BootOptionName(UINT16 number) { return OptionVariableName(u"Boot", number); }

// Works on the platform it is given rather than the current one, and creates the outcome record if
// no loader has run yet.
void RecordLegacyBoot(Platform &platform, std::optional<UINT16> option, std::u16string description,
                      std::u16string device) {
  LoaderStart start;
  start.entry = kLegacyBootEntry;
  start.option = option;
  start.description = std::move(description);
  start.path = std::move(device);
  LoaderOutcome *outcome = platform.Find<LoaderOutcome>();
  if (outcome == nullptr) outcome = &platform.Attach(std::make_unique<LoaderOutcome>());
  outcome->starts.push_back(std::move(start));
}

// Returns the first start that counts as a boot, by OS loader or legacy device, and skips the
// failing and violating loaders. The pointer leads into starts, so a start recorded later may
// invalidate it.
const LoaderStart *LoaderOutcome::Boot() const {
  for (const LoaderStart &start : starts) {
    if (start.entry == kOsLoaderEntry || start.entry == kLegacyBootEntry) return &start;
  }
  return nullptr;
}

// Unlike Boot, this passes over legacy boots: after a legacy boot alone it returns an empty text.
std::u16string LoaderOutcome::Booted() const {
  for (const LoaderStart &start : starts) {
    if (start.entry == kOsLoaderEntry) return start.description;
  }
  return {};
}

// Binds each entry name to its function. The same constants are used in the recorded starts, which
// is what Boot and Booted compare against.
void RegisterOsLoaderEntryPoints() {
  RegisterHostEntryPoint(kOsLoaderEntry, BootingLoaderEntry);
  RegisterHostEntryPoint(kFailingLoaderEntry, FailingLoaderEntry);
  RegisterHostEntryPoint(kViolatingLoaderEntry, ViolatingLoaderEntry);
}

// Does not create the record, so the result is null until the first start has been recorded.
LoaderOutcome *FindLoaderOutcome(Platform &platform) { return platform.Find<LoaderOutcome>(); }

}  // namespace vexo::host
