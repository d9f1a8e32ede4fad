// HII Image protocol: image packages decoded into bitmaps on first use (1, 4, 8 and 24-bit
// blocks with their palettes; JPEG and PNG blocks are kept but not decoded) and written back
// as 24-bit blocks once an image was added or changed.
#include <algorithm>
#include <cstring>

#include "lib/ByteReader.h"
#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

using Palette = std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>;

// Reads the palette information; false when it runs past the package.
bool ReadPalettes(const std::vector<UINT8> &pkg, UINT32 offset, std::vector<Palette> *palettes) {
  // An offset of zero means the package carries no palettes. That counts as success with an empty
  // vector, and indexed blocks then decode to black pixels.
  if (offset == 0) return true;
  ByteReader r(pkg.data(), pkg.size());
  UINT16 count = 0;
  // The offset counts from the start of the package, so one that lands inside the header is
  // rejected along with one past the end.
  if (offset < sizeof(EFI_HII_IMAGE_PACKAGE_HDR) || !r.Seek(offset) || !r.Read(&count)) return false;
  for (UINT16 i = 0; i < count; ++i) {
    UINT16 size = 0;
    if (!r.Read(&size)) return false;
    const UINT8 *p = r.Take(size);
    if (p == nullptr) return false;
    Palette pal;
    // The size is in bytes and a colour takes three, in the order blue, green, red. Leftover bytes
    // are ignored: a size of 7 gives two colours, at k = 0 and k = 3, and drops byte 6.
    for (UINTN k = 0; k + 3 <= size; k += 3) pal.push_back({p[k], p[k + 1], p[k + 2], 0});
    palettes->push_back(std::move(pal));
  }
  return true;
}

// Reads an indexed bitmap of bpp bits a pixel, the leftmost pixel in the high bits; rows are
// padded to whole bytes.
bool ReadIndexed(ByteReader &r, UINTN bpp, const Palette *palette, HiiHost::ImageEntry *e) {
  UINT16 w = 0, h = 0;
  if (!r.Read(&w) || !r.Read(&h)) return false;
  // Rounds the row up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes, and 3 pixels
  // at 4 bits give (12 + 7) / 8 = 2.
  const UINTN rowBytes = (w * bpp + 7) / 8;
  const UINT8 *data = r.Take(rowBytes * h);
  if (data == nullptr) return false;
  e->width = w;
  e->height = h;
  // The pixels are allocated only after Take has found all the rows in the package, so a false
  // size cannot cause a large allocation.
  e->pixels.resize((UINTN)w * h);
  for (UINTN y = 0; y < h; ++y) {
    for (UINTN x = 0; x < w; ++x) {
      const UINTN bit = x * bpp;
      const UINT8 byte = data[y * rowBytes + bit / 8];
      // The depths in use (1, 4 and 8) divide 8, so a pixel never straddles two bytes. At 4 bits,
      // x = 0 shifts by 4 and gets the high half, x = 1 shifts by 0 and gets the low half. At 1
      // bit, x = 10 reads byte 1 with a shift of 8 - 1 - 2 = 5.
      const UINTN index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
      // A missing palette or an index past its end gives black instead of failing the whole
      // package.
      e->pixels[y * w + x] = palette && index < palette->size() ? (*palette)[index] : EFI_GRAPHICS_OUTPUT_BLT_PIXEL{};
    }
  }
  return true;
}

// Relies on the numeric order of the block types, in which each depth's plain and transparent
// types come before those of the next depth. Call it only for the indexed types, as everything
// above the 4-bit ones is taken as 8.
UINTN IndexedBits(UINT8 type) {
  return type <= EFI_HII_IIBT_IMAGE_1BIT_TRANS ? 1 : type <= EFI_HII_IIBT_IMAGE_4BIT_TRANS ? 4 : 8;
}

// Reads one image block after its type byte into *e. Returns false on a block that runs past
// the package or is malformed; *skip is the count of ids a SKIP block leaves out.
bool ReadBlock(ByteReader &r, UINT8 type, const std::vector<Palette> &palettes,
               const std::vector<HiiHost::ImageEntry> &images, HiiHost::ImageEntry *e, UINTN *skip) {
  // Set up front for the bitmap cases. JPEG and PNG clear it again, and a duplicate overwrites it
  // with the value of its source.
  e->present = true;
  switch (type) {
    case EFI_HII_IIBT_IMAGE_1BIT:
    case EFI_HII_IIBT_IMAGE_1BIT_TRANS:
    case EFI_HII_IIBT_IMAGE_4BIT:
    case EFI_HII_IIBT_IMAGE_4BIT_TRANS:
    case EFI_HII_IIBT_IMAGE_8BIT:
    case EFI_HII_IIBT_IMAGE_8BIT_TRANS: {
      UINT8 paletteIndex = 0;
      if (!r.Read(&paletteIndex)) return false;
      // Palette numbers in a block start at 1, so number 1 is palettes[0]. Zero or a number too
      // high gives a null palette, not an error.
      const Palette *pal = paletteIndex >= 1 && paletteIndex <= palettes.size() ? &palettes[paletteIndex - 1] : nullptr;
      // In the indexed types the low bit marks the transparent variant of each depth.
      e->flags = (type & 1) ? EFI_IMAGE_TRANSPARENT : 0;
      return ReadIndexed(r, IndexedBits(type), pal, e);
    }
    case EFI_HII_IIBT_IMAGE_24BIT:
    case EFI_HII_IIBT_IMAGE_24BIT_TRANS: {
      if (!r.Read(&e->width) || !r.Read(&e->height)) return false;
      const UINT8 *data = r.Take((UINTN)e->width * e->height * 3);
      if (data == nullptr) return false;
      e->pixels.resize((UINTN)e->width * e->height);
      for (UINTN i = 0; i < e->pixels.size(); ++i) e->pixels[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 0};
      e->flags = type == EFI_HII_IIBT_IMAGE_24BIT_TRANS ? EFI_IMAGE_TRANSPARENT : 0;
      return true;
    }
    case EFI_HII_IIBT_IMAGE_JPEG:
    case EFI_HII_IIBT_IMAGE_PNG: {
      UINT32 size = 0;
      // The entry still takes up an id, which keeps the ids after it right, but GetImage answers
      // EFI_NOT_FOUND for it.
      e->present = false;  // held, not decoded here
      return r.Read(&size) && r.Skip(size);
    }
    case EFI_HII_IIBT_DUPLICATE: {
      EFI_IMAGE_ID id = 0;
      // The vector holds just the images decoded so far, so a duplicate can refer back but not to
      // itself or forward.
      if (!r.Read(&id) || id == 0 || id > images.size()) return false;
      *e = images[id - 1];
      return true;
    }
    case EFI_HII_IIBT_SKIP1: {
      UINT8 n = 0;
      if (!r.Read(&n)) return false;
      *skip = n;
      return true;
    }
    case EFI_HII_IIBT_SKIP2: {
      UINT16 n = 0;
      if (!r.Read(&n)) return false;
      *skip = n;
      return true;
    }
    case EFI_HII_IIBT_EXT1:
    case EFI_HII_IIBT_EXT2:
    case EFI_HII_IIBT_EXT4: {
      // Extension blocks define no image; their length counts from the block type.
      const UINTN start = r.Offset() - 1;
      UINT8 kind = 0, l1 = 0;
      UINT16 l2 = 0;
      UINT32 length = 0;
      if (!r.Read(&kind)) return false;
      // The three block types differ only in the width of their length field: 8, 16 or 32 bits.
      if (type == EFI_HII_IIBT_EXT1 ? !r.Read(&l1) : type == EFI_HII_IIBT_EXT2 ? !r.Read(&l2) : !r.Read(&length)) {
        return false;
      }
      length = type == EFI_HII_IIBT_EXT1 ? l1 : type == EFI_HII_IIBT_EXT2 ? l2 : length;
      // The length must at least cover the fields already read, so the reader can never move
      // backwards and loop on the same block. An EXT2 block at offset 40 with length 10 has its
      // fields end at 44 and continues at 50; a length below 4 is refused.
      return length >= r.Offset() - start && r.Seek(start + length);
    }
    default:
      return false;
  }
}

}  // namespace

// Walks the image blocks up to END, bounded by the package length; ids stop at 0xFFFF.
EFI_STATUS HiiHost::DecodeImagePackage(const std::vector<UINT8> &pkg, std::vector<ImageEntry> *images) {
  // The caller's vector is appended to, not cleared, and on failure it keeps the images decoded
  // before the bad block.
  if (pkg.size() < sizeof(EFI_HII_IMAGE_PACKAGE_HDR)) return EFI_INVALID_PARAMETER;
  EFI_HII_IMAGE_PACKAGE_HDR hdr;
  std::memcpy(&hdr, pkg.data(), sizeof(hdr));
  std::vector<Palette> palettes;
  // Palettes come first because each indexed block looks its colours up while it is being decoded.
  if (!ReadPalettes(pkg, hdr.PaletteInfoOffset, &palettes)) return EFI_INVALID_PARAMETER;
  if (hdr.ImageInfoOffset == 0) return EFI_SUCCESS;
  ByteReader r(pkg.data(), pkg.size());
  if (hdr.ImageInfoOffset < sizeof(hdr) || !r.Seek(hdr.ImageInfoOffset)) return EFI_INVALID_PARAMETER;
  constexpr UINTN kMaxImages = 0xFFFF;
  for (;;) {
    UINT8 type = 0;
    if (!r.Read(&type)) return EFI_INVALID_PARAMETER;  // no END block
    if (type == EFI_HII_IIBT_END) return EFI_SUCCESS;
    ImageEntry e;
    UINTN skip = 0;
    if (!ReadBlock(r, type, palettes, *images, &e, &skip)) return EFI_INVALID_PARAMETER;
    // Extension blocks take no id, so nothing is added for them.
    if (type >= EFI_HII_IIBT_EXT1 && type <= EFI_HII_IIBT_EXT4) continue;
    const bool skipBlock = type == EFI_HII_IIBT_SKIP1 || type == EFI_HII_IIBT_SKIP2;
    // Checked before the vector grows. With 65400 images present, a skip of 300 would reach 65700,
    // above 65535, and fails.
    if (images->size() + (skipBlock ? skip : 1) > kMaxImages) return EFI_INVALID_PARAMETER;
    if (skipBlock) {
      // Skipped ids get default entries, since an image's id is its position plus one and later
      // images must keep theirs.
      images->resize(images->size() + skip);
    } else {
      images->push_back(std::move(e));
    }
  }
}

// Ids run on across the image packages of a list: with three images in the first package, the
// second one starts at id 4. The flag is set before the loop, so a package that fails is not
// decoded again on each call.
void HiiHost::DecodeImages(PackageList &list) {
  list.images.clear();
  list.imagesDecoded = true;
  for (const Package &p : list.packages) {
    if (p.type != EFI_HII_PACKAGE_IMAGES) continue;
    // Packages were checked when registered; a failure here keeps what decoded.
    if (EFI_ERROR(DecodeImagePackage(p.raw, &list.images))) return;
  }
}

// Rewrites the list's image packages as one package of 24-bit blocks.
void HiiHost::EncodeImages(PackageList &list) {
  // Leaves room for the header, which is filled in last because it needs the final length.
  std::vector<UINT8> pkg(sizeof(EFI_HII_IMAGE_PACKAGE_HDR));
  for (const ImageEntry &e : list.images) {
    // An entry without pixels becomes a skip of one id, so the images behind it keep their ids.
    if (!e.present) {
      pkg.insert(pkg.end(), {EFI_HII_IIBT_SKIP1, 1});
      continue;
    }
    pkg.push_back((e.flags & EFI_IMAGE_TRANSPARENT) ? EFI_HII_IIBT_IMAGE_24BIT_TRANS : EFI_HII_IIBT_IMAGE_24BIT);
    // Width and height are stored low byte first: 300 (0x012C) becomes 0x2C, 0x01.
    pkg.insert(pkg.end(), {(UINT8)e.width, (UINT8)(e.width >> 8), (UINT8)e.height, (UINT8)(e.height >> 8)});
    for (const auto &px : e.pixels) pkg.insert(pkg.end(), {px.Blue, px.Green, px.Red});
  }
  pkg.push_back(EFI_HII_IIBT_END);
  EFI_HII_IMAGE_PACKAGE_HDR hdr{};
  SetHiiPackageHeader(&hdr.Header, (UINT32)pkg.size(), EFI_HII_PACKAGE_IMAGES);
  // The palette offset stays zero, as 24-bit blocks hold their colours themselves.
  hdr.ImageInfoOffset = sizeof(hdr);
  std::memcpy(pkg.data(), &hdr, sizeof(hdr));
  auto it = std::find_if(list.packages.begin(), list.packages.end(),
                         [](const Package &p) { return p.type == EFI_HII_PACKAGE_IMAGES; });
  if (it == list.packages.end()) {
    Package p;
    p.type = EFI_HII_PACKAGE_IMAGES;
    p.raw = std::move(pkg);
    list.packages.push_back(std::move(p));
  } else {
    it->raw = std::move(pkg);
    // The new package already holds the images of every image package in the list. Leaving the
    // others in place would add their images a second time at the next decode.
    std::erase_if(list.packages, [&](const Package &p) { return p.type == EFI_HII_PACKAGE_IMAGES && &p != &*it; });
  }
  list.imagesDecoded = false;  // the package is current again; decode afresh on next use
}

EFI_STATUS EFIAPI HiiHost::NewImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID *ImageId, CONST EFI_IMAGE_INPUT *Image) {
  HiiHost *self = Owner(This);
  if (self == nullptr || ImageId == nullptr || Image == nullptr || Image->Bitmap == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  // The existing images must be decoded first: the new id is the table's new size, and
  // EncodeImages rewrites the packages from the table alone.
  if (!list->imagesDecoded) self->DecodeImages(*list);
  // The highest id given out here is 0xFFFE, when the table held 0xFFFD images.
  if (list->images.size() >= 0xFFFE) return EFI_OUT_OF_RESOURCES;
  // Copies the caller's pixels, so the caller keeps its own bitmap and may free it afterwards.
  ImageEntry e{Image->Flags, Image->Width, Image->Height,
               {Image->Bitmap, Image->Bitmap + (UINTN)Image->Width * Image->Height}, true};
  list->images.push_back(std::move(e));
  *ImageId = (EFI_IMAGE_ID)list->images.size();
  self->EncodeImages(*list);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::GetImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID ImageId, EFI_IMAGE_INPUT *Image) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Image == nullptr || ImageId == 0) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  if (!list->imagesDecoded) self->DecodeImages(*list);
  if (ImageId > list->images.size() || !list->images[ImageId - 1].present) return EFI_NOT_FOUND;
  const ImageEntry &e = list->images[ImageId - 1];
  VOID *copy = nullptr;
  // The caller gets its own pool copy and must free it, as DrawImageId does. *Image is filled only
  // once the copy has succeeded.
  EFI_STATUS status = self->PoolCopy(e.pixels.data(), e.pixels.size() * sizeof(e.pixels[0]), &copy);
  if (EFI_ERROR(status)) return status;
  Image->Flags = e.flags;
  Image->Width = e.width;
  Image->Height = e.height;
  Image->Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(copy);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::SetImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID ImageId, CONST EFI_IMAGE_INPUT *Image) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Image == nullptr || Image->Bitmap == nullptr || ImageId == 0) return EFI_INVALID_PARAMETER;
  HiiHost::PackageList *list = self->FindList(PackageList);
  if (list == nullptr) return EFI_NOT_FOUND;
  if (!list->imagesDecoded) self->DecodeImages(*list);
  // Only an image that has pixels can be replaced; skipped ids and undecoded JPEG or PNG entries
  // are refused.
  if (ImageId > list->images.size() || !list->images[ImageId - 1].present) return EFI_NOT_FOUND;
  // The new image may differ in size and flags from the old one, while the id stays the same.
  list->images[ImageId - 1] = ImageEntry{Image->Flags, Image->Width, Image->Height,
                                         {Image->Bitmap, Image->Bitmap + (UINTN)Image->Width * Image->Height}, true};
  self->EncodeImages(*list);
  return EFI_SUCCESS;
}

// Draws into *Blt (allocated to the image's size when null) at (BltX, BltY), clipped; a
// transparent image leaves black pixels out unless FORCE_OPAQUE is given.
EFI_STATUS EFIAPI HiiHost::DrawImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                     CONST EFI_IMAGE_INPUT *Image, EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Image == nullptr || Blt == nullptr || Image->Bitmap == nullptr) return EFI_INVALID_PARAMETER;
  const bool direct = (Flags & EFI_HII_DIRECT_TO_SCREEN_IMAGE) != 0;
  // Drawing to the screen needs the caller's record, because that is where the screen protocol is
  // found.
  if (direct && *Blt == nullptr) return EFI_INVALID_PARAMETER;
  const UINT32 trans = Flags & EFI_HII_DRAW_FLAG_TRANSPARENT;
  // The draw flags come before the image's own flag, which counts only under the default setting.
  const bool transparent = trans == EFI_HII_DRAW_FLAG_FORCE_TRANS ||
                           (trans == EFI_HII_DRAW_FLAG_DEFAULT && (Image->Flags & EFI_IMAGE_TRANSPARENT));
  if (*Blt == nullptr) {
    VOID *pixels = nullptr, *record = nullptr;
    // At least one pixel is allocated, so an image of zero width or height does not ask for an
    // empty buffer.
    const UINTN count = std::max<UINTN>((UINTN)Image->Width * Image->Height, 1);
    // Pixels that a transparent image leaves out stay black in the new bitmap.
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> zero(count);
    EFI_STATUS status = self->PoolCopy(zero.data(), count * sizeof(zero[0]), &pixels);
    if (EFI_ERROR(status)) return status;
    EFI_IMAGE_OUTPUT out{Image->Width, Image->Height, {}};
    out.Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(pixels);
    status = self->PoolCopy(&out, sizeof(out), &record);
    if (EFI_ERROR(status)) {
      self->FreePool(pixels);
      return status;
    }
    *Blt = static_cast<EFI_IMAGE_OUTPUT *>(record);
    // The new bitmap is exactly as large as the image, so any offset would cut part of it off.
    BltX = BltY = 0;
  }
  EFI_IMAGE_OUTPUT *out = *Blt;
  // Has to come before the subtractions below, which are unsigned and would wrap. Drawing wholly
  // outside the target is not an error.
  if (BltX >= out->Width || BltY >= out->Height) return EFI_SUCCESS;
  // Clips to the target: an image 64 wide at BltX = 780 on a target 800 wide draws 20 columns.
  const UINTN w = std::min<UINTN>(Image->Width, out->Width - BltX);
  const UINTN h = std::min<UINTN>(Image->Height, out->Height - BltY);
  if (w == 0 || h == 0) return EFI_SUCCESS;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> region(w * h);
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = direct ? out->Image.Screen : nullptr;
  if (direct && gop == nullptr) return EFI_INVALID_PARAMETER;
  if (direct && transparent) {
    // Fetches what is on the screen now, so the pixels left out below are written back unchanged.
    // An opaque image overwrites the whole region and needs no read.
    EFI_STATUS status = gop->Blt(gop, region.data(), EfiBltVideoToBltBuffer, BltX, BltY, 0, 0, w, h, 0);
    if (EFI_ERROR(status)) return status;
  }
  for (UINTN y = 0; y < h; ++y) {
    for (UINTN x = 0; x < w; ++x) {
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL px = Image->Bitmap[y * Image->Width + x];
      const bool clear = px.Blue == 0 && px.Green == 0 && px.Red == 0;
      // Three row lengths are in play: the source uses the full image width, the region the
      // clipped width w, and the bitmap the target's width.
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL &dst = direct ? region[y * w + x] : out->Image.Bitmap[(BltY + y) * out->Width + BltX + x];
      if (!(transparent && clear)) dst = px;
    }
  }
  if (direct) return gop->Blt(gop, region.data(), EfiBltBufferToVideo, 0, 0, BltX, BltY, w, h, 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HiiHost::DrawImageId(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                       EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId, EFI_IMAGE_OUTPUT **Blt,
                                       UINTN BltX, UINTN BltY) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Blt == nullptr) return EFI_INVALID_PARAMETER;
  // Answered here because GetImage would return EFI_INVALID_PARAMETER for id 0.
  if (ImageId == 0) return EFI_NOT_FOUND;
  EFI_IMAGE_INPUT image{};
  EFI_STATUS status = GetImage(This, PackageList, ImageId, &image);
  if (EFI_ERROR(status)) return status;
  status = DrawImage(This, Flags, &image, Blt, BltX, BltY);
  // The temporary bitmap is freed whether or not drawing worked; DrawImage copies pixels out of it
  // and keeps no pointer to it.
  self->FreePool(image.Bitmap);
  return status;
}

}  // namespace vexo::host
