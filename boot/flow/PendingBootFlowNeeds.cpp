// Placeholders for the routines of BootFlowNeeds.h whose owners are not built yet. The build
// defines VEXO_HAVE_<routine> for every routine another library already defines, so each
// placeholder drops out as soon as its owner lands.
#include <uefi/GlobalVariable.h>

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

[[maybe_unused]] constexpr EFI_GUID kEngineSetupGuid = {
    0xc811fa38, 0x42c8, 0x4579, {0xa9, 0xbb, 0x60, 0xe9, 0x4e, 0xdd, 0xfb, 0x34}};
[[maybe_unused]] constexpr EFI_GUID kLegacyDevOrderGuid = {
    0xa56074db, 0x65fe, 0x45f7, {0xbd, 0x21, 0x2d, 0x2b, 0xdd, 0x8e, 0x96, 0x52}};

// The stored variables behind the cache indexes the boot flow reads.
struct CachedVariableName {
  UINT32 Index;
  const CHAR16 *Name;
  const EFI_GUID *Guid;
};
[[maybe_unused]] constexpr CachedVariableName kCachedVariables[] = {
    {2, u"Timeout", &EFI_GLOBAL_VARIABLE},
    {5, u"OzrVynSetup", &kEngineSetupGuid},
    {7, u"BootOrder", &EFI_GLOBAL_VARIABLE},
    {8, u"LegacyDevOrder", &kLegacyDevOrderGuid},
};

[[maybe_unused]] const CachedVariableName *FindCachedVariable(UINT32 Index) {
  for (const CachedVariableName &entry : kCachedVariables) {
    if (entry.Index == Index) return &entry;
  }
  return nullptr;
}

}  // namespace

#ifndef VEXO_HAVE_EnumerateLoadOptions
// TODO(EnumerateLoadOptions): the boot option lists are not built yet; nothing is enumerated.
EFI_STATUS EnumerateLoadOptions() { return EFI_SUCCESS; }
#endif

#ifndef VEXO_HAVE_InitPlatformLanguages
// TODO(InitPlatformLanguages): the platform language table is not built yet.
VOID InitPlatformLanguages() {}
#endif

#ifndef VEXO_HAVE_FindBootOption
// TODO(FindBootOption): no boot list yet, so no option is found.
BootOptionRecord *FindBootOption(UINT16) { return nullptr; }
#endif

#ifndef VEXO_HAVE_LaunchBootOption
// TODO(LaunchBootOption): launching is not built yet.
EFI_STATUS LaunchBootOption(UINT16, const UINT16 *, UINTN) { return EFI_NOT_FOUND; }
#endif

#ifndef VEXO_HAVE_LaunchFileOnAnyFileSystem
// TODO(LaunchFileOnAnyFileSystem): launching is not built yet.
EFI_STATUS LaunchFileOnAnyFileSystem(const CHAR16 *) { return EFI_NOT_FOUND; }
#endif

#ifndef VEXO_HAVE_LaunchFirmwareVolumeFile
// TODO(LaunchFirmwareVolumeFile): launching is not built yet.
EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID *) { return EFI_UNSUPPORTED; }
#endif

#ifndef VEXO_HAVE_LoadKeyOptions
// TODO(LoadKeyOptions): Key#### options are not read yet.
VOID LoadKeyOptions() {}
#endif

#ifndef VEXO_HAVE_PasswordsInstalled
// TODO(PasswordsInstalled): passwords are not built yet; none counts as set.
UINT8 PasswordsInstalled() { return 0; }
#endif

#ifndef VEXO_HAVE_ReadEngineSetupVariable
// TODO(ReadEngineSetupVariable): until the cache holds index 5, the stored variable is read.
EFI_STATUS ReadEngineSetupVariable(UINT8 **Buffer, UINTN *Size) {
  if (Buffer == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  *Buffer = static_cast<UINT8 *>(ReadVariableAlloc(u"OzrVynSetup", &kEngineSetupGuid, nullptr, Size));
  return *Buffer ? EFI_SUCCESS : EFI_NOT_FOUND;
}
#endif

#ifndef VEXO_HAVE_DrawPostLogo
// TODO(DrawPostLogo): the text boot screen without the board logo (the boot screen graphics
// are not built yet): text mode, a cleared screen and the message area from the top.
VOID DrawPostLogo() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  if (out == nullptr) return;
  if (gPostState <= static_cast<UINT64>(PostState::TransientBox)) SetPostState(PostState::TextScreen);
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenText);
  }
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, kClearedAttribute);
  out->ClearScreen(out);
  if (gPostState > static_cast<UINT64>(PostState::TransientBox)) return;
  ShiftTextRegion(0);
  RunHook(HookId::HOOK_POST_LOGO_DRAWN, EmptyMethod);
}
#endif

#ifndef VEXO_HAVE_SaveGraphicsScreen
// TODO(SaveGraphicsScreen): nothing is saved until the boot screen graphics are built.
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINT64 *Width, UINT64 *Height) {
  if (Width) *Width = 0;
  if (Height) *Height = 0;
  return nullptr;
}
#endif

#ifndef VEXO_HAVE_RestoreGraphicsScreen
// TODO(RestoreGraphicsScreen): only frees the copy until the boot screen graphics are built.
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved, UINT64, UINT64) { FreeAndClear(&Saved); }
#endif

#ifndef VEXO_HAVE_BlitImageAligned
// TODO(BlitImageAligned): placement modes are not built yet; the image goes to (X, Y).
VOID BlitImageAligned(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Image, UINT8, UINT64 Width, UINT64 Height, INT64 X,
                      INT64 Y, UINT64 Stride) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || Image == nullptr || X < 0 || Y < 0) return;
  gop->Blt(gop, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(Image), EfiBltBufferToVideo, 0, 0, (UINTN)X, (UINTN)Y,
           Width, Height, Stride * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
}
#endif

#ifndef VEXO_HAVE_FillScreenRect
// TODO(FillScreenRect): belongs with the boot screen graphics.
VOID FillScreenRect(UINT64 Left, UINT64 Top, UINT64 Width, UINT64 Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL *gop = gTextScreen.GraphicsOutput;
  if (gop == nullptr || Width == 0 || Height == 0) return;
  gop->Blt(gop, &Colour, EfiBltVideoFill, 0, 0, Left, Top, Width, Height, 0);
}
#endif

#ifndef VEXO_HAVE_DrawImageFile
// TODO(DrawImageFile): image files are not decoded until the boot screen graphics are built.
EFI_STATUS DrawImageFile(const UINT8 *, UINTN, UINT8, INT64, INT64, BOOLEAN, UINT64 *, UINT64 *) {
  return EFI_UNSUPPORTED;
}
#endif

#ifndef VEXO_HAVE_EnterGraphicalSetup
// TODO(EnterGraphicalSetup): the graphical session is not built yet; setup entry falls back
// to the text console.
EFI_STATUS EnterGraphicalSetup() { return EFI_UNSUPPORTED; }
#endif

#ifndef VEXO_HAVE_ReadVariableByIndex
// TODO(ReadVariableByIndex): until the variable cache exists, the stored variable is read.
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size) {
  if (Size) *Size = 0;
  const CachedVariableName *entry = FindCachedVariable(Index);
  if (entry == nullptr || Size == nullptr) return nullptr;
  UINTN size = 0;
  VOID *bytes = ReadVariableAlloc(entry->Name, entry->Guid, nullptr, &size);
  if (bytes != nullptr) *Size = size;
  return bytes;
}
#endif

#ifndef VEXO_HAVE_WriteVariableByIndex
// TODO(WriteVariableByIndex): until the variable cache exists, the variable is written directly.
EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size) {
  const CachedVariableName *entry = FindCachedVariable(Index);
  if (entry == nullptr || Data == nullptr) return EFI_INVALID_PARAMETER;
  constexpr UINT32 attributes =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  return gRT->SetVariable(const_cast<CHAR16 *>(entry->Name), const_cast<EFI_GUID *>(entry->Guid), attributes, Size,
                          const_cast<VOID *>(Data));
}
#endif

#ifndef VEXO_HAVE_FillBuildYear
// TODO(FillBuildYear): the version line is not patched yet.
VOID FillBuildYear() {}
#endif

#ifndef VEXO_HAVE_RenderStringImage
// TODO(RenderStringImage): text images are not rendered yet.
EFI_STATUS RenderStringImage(const CHAR16 *, UINT32, UINT32, EFI_GRAPHICS_OUTPUT_BLT_PIXEL **Bitmap, UINTN *Width) {
  if (Bitmap) *Bitmap = nullptr;
  if (Width) *Width = 0;
  return EFI_UNSUPPORTED;
}
#endif

#ifndef VEXO_HAVE_ShowTextPopupMenu
// TODO(ShowTextPopupMenu): the text popup menu is not built yet.
EFI_STATUS EFIAPI ShowTextPopupMenu(EFI_HII_HANDLE, EFI_STRING_ID, EFI_STRING_ID, PopupItem *, UINT16, UINT16 *) {
  return EFI_UNSUPPORTED;
}
#endif

#ifndef VEXO_HAVE_FreezeHddSecurity
// TODO(FreezeHddSecurity): hard-disk security is not built yet; nothing to freeze.
EFI_STATUS FreezeHddSecurity() { return EFI_SUCCESS; }
#endif

}  // namespace vexo
