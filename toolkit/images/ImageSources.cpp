// The uncached loaders: a file through the file layer, a firmware-volume file's RAW section,
// an image of the resource package. Each goes through the decoder factory.
#include "toolkit/images/ImageLoaders.h"

#include "boot/screen/BootScreen.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "gfx/ImageDecoder.h"
#include "gfx/Stream.h"
#include "toolkit/decoders/ImageDecoderFactory.h"
#include "toolkit/images/ImagePackage.h"

#include <uefi/ResourcePackage.h>

#include <new>

namespace vexo::toolkit {
namespace {

ImageRef DecodeStream(gfx::Stream &Stream) {
  // The factory picks the decoder from the stream itself; no decoder means the image cannot be
  // read.
  std::unique_ptr<gfx::ImageDecoder> decoder = ImageDecoderFactory(Stream);
  if (!decoder) return nullptr;
  std::shared_ptr<gfx::Bitmap> bitmap(new (std::nothrow) gfx::Bitmap());
  // A decoder that reports success but leaves the bitmap empty also counts as a failure, so
  // callers can take a non-NULL result as a usable image.
  if (!bitmap || !decoder->Decode(Stream, *bitmap, gfx::DecodeMode::Pixels) || bitmap->IsNull()) return nullptr;
  return bitmap;
}

// The frame index of an id of the frame runs, or -1.
INT32 FrameIndexOf(UINT16 Id) {
  for (UINT16 first : kFrameRunFirstIds) {
    // The runs adjoin: 2385 to 2414 give frames 0 to 29, then 2415 to 2444 give 0 to 29 again. Id
    // 2420 is frame 5 of the second run, and 2445 gives -1.
    if (Id >= first && Id < first + kFrameRunLength) return Id - first;
  }
  return -1;
}

}  // namespace

ImageRef DecodeImageFile(PlaceholderHolder *Holder, const CHAR8 *Path) {
  gfx::FileStream stream(Path);
  if (!stream.IsValid()) return nullptr;
  return DecodeStream(stream);
}

ImageRef LoadImageFromFv(PlaceholderHolder *Holder, const EFI_GUID *FileGuid) {
  VOID *bytes = nullptr;
  UINTN size = 0;
  if (FileGuid == nullptr || EFI_ERROR(ReadLogoFile(FileGuid, &bytes, &size)) || bytes == nullptr) {
    // Also covers a read that failed after it had set the pointer.
    FreeAndClear(&bytes);
    return nullptr;
  }
  gfx::MemoryStream stream(bytes, size);
  ImageRef image = DecodeStream(stream);
  // The stream reads straight from this block, so it is freed only after decoding, whether or not
  // an image came out.
  FreeAndClear(&bytes);
  return image;
}

ImageRef LoadImageFromResource(PlaceholderHolder *Holder, const EFI_GUID *PackageGuid, UINT16 Id) {
  VOID *iface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&RESOURCE_PACKAGE_READER_PROTOCOL_GUID), nullptr, &iface)) ||
      iface == nullptr) {
    return nullptr;
  }
  auto *reader = static_cast<RESOURCE_PACKAGE_READER_PROTOCOL *>(iface);
  VOID *bytes = nullptr;
  UINTN size = 0;
  const INT32 frame = FrameIndexOf(Id);
  // Ids in a frame run need the indexed routine with their group and frame number; other ids are
  // read by id alone.
  const EFI_STATUS status = frame >= 0
                                ? reader->GetIndexedImage(PackageGuid, Id, kFrameRunGroup, (UINT32)frame, &bytes, &size)
                                : reader->GetImage(PackageGuid, Id, &bytes, &size);
  // Compared with EFI_SUCCESS because EFI_ERROR would let warning codes through.
  if (status != EFI_SUCCESS || bytes == nullptr || size == 0) return nullptr;
  gfx::MemoryStream stream(bytes, size);  // the reader's bytes: not freed here
  return DecodeStream(stream);
}

}  // namespace vexo::toolkit
