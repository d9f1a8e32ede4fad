/*
 * Serves a flash interface made of two entries and a data record whose fields point into the
 * driver's own instance, so a caller sees new texts and progress without another call. A start
 * fills the instance from the image in the flash or from the board's constants, installs the
 * interface and makes the instance current. Both entries work on that current instance: the check
 * parses an image and remembers its identity record, and the update accepts an image with the same
 * record, so a check has to come first. The shared state hangs on the current platform object.
 */
#include "board/driver/DemoFlashDriver.h"

#include <uefi/Capsule.h>
#include <uefi/FirmwareVolume.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "board/data/BoardIdentity.h"
#include "board/driver/BoardFlashStore.h"
#include "platform/host/fv/FvParser.h"
#include "update/image/FlashInterface.h"

namespace vexo::board {
namespace {

// Upper bound of 256 MiB (256 << 20 = 268,435,456 bytes) for a volume length taken from a header;
// ImageOf gives an empty span for a greater one.
constexpr UINT64 kMaxImageBytes = 256ull << 20;

// One started driver: its interface, the data record and the texts the record points at.
struct FlashInstance {
  // Handed to the boot services by address, so it must not move or be freed while the protocol is
  // installed.
  FlashInterface iface{};
  FlashInterfaceData data{};
  // The text buffers have the sizes of the record's fields, and CopyText keeps one byte for the
  // terminator, so a field filled to its last byte is shown without its last character.
  char model[sizeof(FlashIdentityRecord::ModelName)] = {};
  char version1[sizeof(FlashIdentityRecord::VersionPart1)] = {};
  char version2[sizeof(FlashIdentityRecord::VersionPart2)] = {};
  char date[sizeof(FlashIdentityRecord::ReleaseDate)] = {};
  char error[256] = {};
  UINT32 options = 0;
  // Counts the steps left, not the steps done: a start and an accepted check set it to the full
  // number, and the update takes it down to 0.
  UINT32 progress = 0;
  std::optional<FlashIdentityRecord> checked;  // the image the check accepted
};

// Started drivers stay loaded for the platform's life; the entries serve the last one, whose
// interface is the installed one.
struct FlashDriverState {
  // Held through pointers so that growth of the vector does not move the instances, whose
  // addresses are in the installed interface and the data record.
  std::vector<std::unique_ptr<FlashInstance>> instances;
  // Null until an installation has succeeded; both entries return -1 in that case.
  FlashInstance *current = nullptr;
};

// Created on first use and owned by the platform, so each platform has its own drivers. A platform
// must be current, as the pointer is dereferenced at once.
FlashDriverState &State() {
  host::Platform &platform = *host::Platform::Current();
  FlashDriverState *state = platform.Find<FlashDriverState>();
  return state != nullptr ? *state : platform.Attach(std::make_unique<FlashDriverState>());
}

// Copies at most SourceMax characters of Source, always terminated.
template <size_t N>
void CopyText(char (&dest)[N], const char *source, size_t sourceMax = N) {
  // The limit is the smaller of the source field and the destination less one byte, so a field
  // without a terminator is read only up to its size. With a 4-byte destination and "ABCDEF" n is
  // 3, and one zero follows.
  const size_t n = strnlen(source, std::min(sourceMax, N - 1));
  std::memcpy(dest, source, n);
  // Clears the whole rest of the buffer, so nothing of a longer earlier text stays behind the new
  // one.
  std::memset(dest + n, 0, N - n);
}

void ShowIdentity(FlashInstance &flash, const FlashIdentityRecord &record) {
  CopyText(flash.model, record.ModelName, sizeof(record.ModelName));
  CopyText(flash.version1, record.VersionPart1, sizeof(record.VersionPart1));
  CopyText(flash.version2, record.VersionPart2, sizeof(record.VersionPart2));
  CopyText(flash.date, record.ReleaseDate, sizeof(record.ReleaseDate));
}

// A zero in the record selects the default, which keeps that zero from becoming the divisor in
// UpdateEntry.
UINT32 WriteSteps(const FlashIdentityRecord &record) {
  return record.WriteSteps != 0 ? record.WriteSteps : kDefaultFlashWriteSteps;
}

// Where the outer volume starts (after an image-capsule header) and how long the image is,
// read from the headers, since the entries get only the image's address.
std::span<const UINT8> ImageOf(const VOID *image) {
  const auto *bytes = static_cast<const UINT8 *>(image);
  if (bytes == nullptr) return {};
  UINTN start = 0;
  EFI_IMAGE_CAPSULE_HEADER capsule;
  // Copied out instead of read through a cast, because the image address need not be aligned for
  // the header type.
  std::memcpy(&capsule, bytes, sizeof(capsule));
  if (capsule.Header.CapsuleGuid == EFI_IMAGE_CAPSULE_GUID) start = capsule.ImageOffset;
  EFI_FIRMWARE_VOLUME_HEADER volume;
  std::memcpy(&volume, bytes + start, sizeof(volume));
  if (volume.Signature != EFI_FVH_SIGNATURE || volume.FvLength > kMaxImageBytes) return {};
  // The span begins at the capsule header, not at the volume, so the offset is added: an
  // ImageOffset of 0x800 and a volume of 0x1000000 bytes give 0x1000800 bytes. UpdateEntry writes
  // them all, and FindFlashIdentity looks for the volume's start again.
  return {bytes, start + (UINTN)volume.FvLength};
}

void Fail(FlashInstance &flash, const char *text) { CopyText(flash.error, text); }

// Returns 0 for an accepted image. The codes 1 and 2 come with an error text, while -1 has none
// because there is no instance to hold it. A refused image leaves the shown identity, the counter
// and the remembered record as they were.
INT32 EFIAPI CheckEntry(VOID *Image, FLASH_PROGRESS_ROUTINE Progress, UINTN Argument) {
  FlashInstance *flash = State().current;
  if (flash == nullptr) return -1;
  std::optional<FlashIdentityRecord> record = FindFlashIdentity(ImageOf(Image));
  if (!record) {
    Fail(*flash, "The image carries no identity file.");
    return 1;
  }
  if (record->Switches & kFlashRefuseCheck) {
    Fail(*flash, "The image does not fit this board.");
    return 2;
  }
  flash->checked = record;
  // From here on the texts describe the image about to be written, no longer the running firmware.
  ShowIdentity(*flash, *record);
  flash->progress = WriteSteps(*record);
  return 0;
}

INT32 EFIAPI UpdateEntry(VOID *Image, FLASH_PROGRESS_ROUTINE Progress, UINTN Argument) {
  FlashInstance *flash = State().current;
  if (flash == nullptr) return -1;
  const std::span<const UINT8> image = ImageOf(Image);
  std::optional<FlashIdentityRecord> record = FindFlashIdentity(image);
  // The record is compared byte for byte with the one the check remembered, so a different
  // identity, or no accepted check at all, ends here before anything is written.
  if (!record || !flash->checked || std::memcmp(&*record, &*flash->checked, sizeof(*record)) != 0) {
    Fail(*flash, "The image was not checked.");
    return 1;
  }
  if (record->Switches & kFlashFailWrite) {
    // This switch makes the write fail before the first step, so the flash file and the counter
    // stay unchanged; the text comes from the image itself.
    CopyText(flash->error, record->FailText, sizeof(record->FailText));
    return 3;
  }
  // The parts are written in steps; the flash file is replaced once all of them are there.
  host::Platform &platform = *host::Platform::Current();
  EFI_BOOT_SERVICES *bs = platform.BootServices();
  const UINT32 steps = WriteSteps(*record);
  std::vector<UINT8> written;
  written.reserve(image.size());
  for (UINT32 step = 1; step <= steps; ++step) {
    // The end is computed from the whole size, not from a fixed chunk, so rounding loses no bytes:
    // 10 bytes in 4 steps end at 2, 5, 7 and 10. The size of what is already written is the start
    // of the next part.
    const size_t end = image.size() * step / steps;
    written.insert(written.end(), image.begin() + written.size(), image.begin() + end);
    // Updated before the callback, so Progress finds the new value. It reaches 0 before the flash
    // file is replaced, which means that the return value, not the counter, tells whether the
    // update succeeded.
    WriteFlashWord(&flash->progress, steps - step);
    bs->Stall(kFlashStepMicros);
    if (Progress != nullptr) Progress();
  }
  if (EFI_ERROR(WriteBoardFlash(platform, written))) {
    Fail(*flash, "The flash part could not be written.");
    return 4;
  }
  return 0;
}

FlashIdentityRecord BoardIdentity() {
  // Starts zeroed, so no switch is set and WriteSteps falls back to the default count.
  FlashIdentityRecord record{};
  std::memcpy(record.Signature, kFlashIdentitySignature, sizeof(record.Signature));
  CopyText(record.ModelName, kBoardModelName);
  CopyText(record.VersionPart1, kBoardVersionPart1);
  CopyText(record.VersionPart2, kBoardVersionPart2);
  CopyText(record.ReleaseDate, kBoardBuildDate);
  return record;
}

}  // namespace

std::optional<FlashIdentityRecord> FindFlashIdentity(std::span<const UINT8> image) {
  // Makes the header copy below stay inside the span; a bare volume shorter than a capsule header
  // is turned down here as well.
  if (image.size() < sizeof(EFI_IMAGE_CAPSULE_HEADER)) return std::nullopt;
  UINTN start = 0;
  EFI_IMAGE_CAPSULE_HEADER capsule;
  std::memcpy(&capsule, image.data(), sizeof(capsule));
  if (capsule.Header.CapsuleGuid == EFI_IMAGE_CAPSULE_GUID) start = capsule.ImageOffset;
  // The offset comes from the image, and subspan needs one that lies within the span.
  if (start >= image.size()) return std::nullopt;
  host::FvView fv;
  host::FfsFileView file;
  if (EFI_ERROR(host::ParseFirmwareVolume(image.subspan(start), &fv)) ||
      EFI_ERROR(host::FindFfsFile(fv, kFlashIdentityFileGuid, &file)) || file.data.size() < sizeof(FlashIdentityRecord)) {
    return std::nullopt;
  }
  FlashIdentityRecord record;
  std::memcpy(&record, file.data.data(), sizeof(record));
  if (std::memcmp(record.Signature, kFlashIdentitySignature, sizeof(record.Signature)) != 0) return std::nullopt;
  return record;
}

EFI_STATUS EFIAPI DemoFlashDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  FlashDriverState &state = State();
  auto flash = std::make_unique<FlashInstance>();
  // The running firmware is what the flash holds: the image written last, or the board's own.
  std::optional<std::vector<UINT8>> flashed = ReadBoardFlash(*host::Platform::Current());
  // Flash contents without a readable identity are treated like an empty flash: the board's own
  // identity is shown.
  std::optional<FlashIdentityRecord> running = flashed ? FindFlashIdentity(*flashed) : std::nullopt;
  const FlashIdentityRecord identity = running ? *running : BoardIdentity();
  ShowIdentity(*flash, identity);
  flash->progress = WriteSteps(identity);

  FlashInterfaceData *data = &flash->data;
  WriteFlashDataField<CHAR8 *>(data, FlashDataField::VersionPart1, flash->version1);
  WriteFlashDataField<CHAR8 *>(data, FlashDataField::VersionPart2, flash->version2);
  WriteFlashDataField<CHAR8 *>(data, FlashDataField::ReleaseDate, flash->date);
  WriteFlashDataField<UINT32 *>(data, FlashDataField::OptionsWord, &flash->options);
  WriteFlashDataField<UINT32 *>(data, FlashDataField::ProgressCounter, &flash->progress);
  WriteFlashDataField<CHAR8 *>(data, FlashDataField::ModelName, flash->model);
  WriteFlashDataField<CHAR8 *>(data, FlashDataField::ErrorText, flash->error);
  flash->iface = {0, data, UpdateEntry, CheckEntry};

  EFI_HANDLE handle = ImageHandle;
  EFI_GUID guid = FLASH_INTERFACE_PROTOCOL_GUID;
  EFI_STATUS status = SystemTable->BootServices->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE,
                                                                          &flash->iface);
  // The new instance is freed on this path and the state is untouched, so an earlier started
  // driver stays current.
  if (EFI_ERROR(status)) return status;
  // Must come before the move below, which leaves flash empty.
  state.current = flash.get();
  state.instances.push_back(std::move(flash));
  return EFI_SUCCESS;
}

}  // namespace vexo::board
