// The boot flow's engine state: the condition, the setup request, the handshake nesting, the
// post-manager flags and progress bar, the console watch and the timers. ResetBootFlowState()
// returns all of it to the values at driver load.
#pragma once

#include <uefi/ConsoleControl.h>
#include <uefi/GraphicsOutput.h>
#include <uefi/Uefi.h>

#include <array>
#include <cstddef>

namespace vexo {

struct TextMessageBox;
struct PostUiProviderProtocol;
struct BootFlowRow;
struct BootFlowRoutines;

// How far the boot flow has come (the post state).
enum class PostState : UINT64 {
  Start = 0,
  TextScreen = 1,
  Logo = 2,
  HotKeyWait = 3,
  Setup = 4,
  TransientBox = 5,
  BootMenu = 6,
  Booting = 7,
};
PostState CurrentPostState();
VOID SetPostState(PostState State);

// Boot-flow conditions the driver itself sets or reacts to by name.
namespace Condition {
inline constexpr UINT32 Normal = 0;
inline constexpr UINT32 BootingNotAllowed = 1;
inline constexpr UINT32 FirmwareUiRequested = 4;
inline constexpr UINT32 Retry = 5;
inline constexpr UINT32 BootMenu = 6;
inline constexpr UINT32 FastBoot = 7;
inline constexpr UINT32 HotKeyOption = 10;
inline constexpr UINT32 ProtocolBitmap = 11;
inline constexpr UINT32 CheckerClaimed = 0x1005;
inline constexpr UINT32 UpdateRequested = 0xA001;
inline constexpr UINT32 EndOfTable = 0xFFFFFFFF;
}  // namespace Condition

inline constexpr UINT16 kNoHotKeyOption = 0xFFFF;
inline constexpr UINT16 kNoTimeout = 0xFFFF;

// The post manager's progress bar: the zero-filled 80-byte record of the engine tables.
#pragma pack(push, 1)
struct ProgressBarRecord {
  UINT64 X;
  UINT64 Y;
  UINT64 Width;  // a whole number of steps
  UINT64 Height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Background;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Frame;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL Fill;
  UINT32 Reserved0;
  UINT64 Step;
  UINT64 Filled;
  UINT8 DrawingEnabled;
  UINT8 SetUp;
  UINT8 Reserved1[14];
};
#pragma pack(pop)
static_assert(sizeof(ProgressBarRecord) == 80);
static_assert(offsetof(ProgressBarRecord, Background) == 32);
static_assert(offsetof(ProgressBarRecord, Step) == 48);
static_assert(offsetof(ProgressBarRecord, DrawingEnabled) == 64);

using BootFlowRowCallback = EFI_STATUS (*)(const BootFlowRow *Row);

struct BootFlowState {
  UINT32 Condition = Condition::Normal;  // BootFlowCondition
  UINT8 SetupRequest = 0;
  UINT8 SetupOnly = 0;
  UINT64 Nesting = 0;
  UINT16 TimeoutTenths = 0;
  volatile BOOLEAN StopWait = FALSE;      // set by the timeout timer
  UINT16 HotKeyOption = kNoHotKeyOption;  // option of the Key#### record that was pressed
  BOOLEAN BootMenuMessageShown = FALSE;
  BootFlowRowCallback ClaimedKeyCallback = nullptr;  // the row callback of condition 0x1005
  EFI_EVENT PostKeyTimer = nullptr;      // the boot screen's periodic hot-key poll
  EFI_EVENT PendingPostTimer = nullptr;  // the engine's pending POST timer
  TextMessageBox *RowMessage = nullptr;  // a row's message box and its closing timer
  EFI_EVENT RowMessageTimer = nullptr;
  UINT32 FirstPage = 0xFFFFFFFF;  // page index the graphical setup opens first
  EFI_HANDLE StateProtocolHandle = nullptr;
  UINT8 *BootPasswordPolicy = nullptr;  // the board's "is the boot password asked" interface
  const BootFlowRoutines *Routines = nullptr;  // of the running handshake
  BOOLEAN SetupEntryPrepared = FALSE;   // HOOK_BEFORE_SETUP ran (once per driver lifetime)
  BOOLEAN SetupEnginePrepared = FALSE;  // the forms are merged for the setup session
};
extern BootFlowState gBootFlow;

struct PostManagerState {
  BOOLEAN BootMessages = TRUE;
  UINT8 QuietBoot = 0;  // byte 80 of "OzrVynSetup" while the full-screen logo is up
  PostUiProviderProtocol *Provider = nullptr;
  UINT32 ProviderWord = 0;  // the word kept for the provider
};
extern PostManagerState gPostManager;

// One watched console protocol.
struct ConsoleNotifyRecord {
  EFI_HANDLE Handle;
  EFI_EVENT Event;
  UINT32 Bit;
  const EFI_GUID *Guid;
  BOOLEAN NeedsDevicePath;
  VOID *Registration;
  VOID *Interface;
  VOID **Global;  // also receives the interface, when set
};

namespace ConsoleBit {
inline constexpr UINT32 GraphicsOutput = 0x01;
inline constexpr UINT32 ConsoleControl = 0x02;
inline constexpr UINT32 TextInput = 0x04;
inline constexpr UINT32 TextOutput = 0x08;
inline constexpr UINT32 Pointer = 0x10;
inline constexpr UINT32 BootScreenNeeds = GraphicsOutput | ConsoleControl | TextOutput;
}  // namespace ConsoleBit

inline constexpr UINTN kConsoleRecordCount = 5;

struct PostConsoleState {
  std::array<ConsoleNotifyRecord, kConsoleRecordCount> Records{};
  UINT32 Mask = 0;
  EFI_CONSOLE_CONTROL_PROTOCOL *ConsoleControl = nullptr;  // NULL: the console was never set up
  BOOLEAN PostScreenStarted = FALSE;
  EFI_EVENT GopReinstallEvent = nullptr;
  VOID *GopReinstallRegistration = nullptr;
};
extern PostConsoleState gPostConsole;

// The progress bar record of the engine tables, or nullptr before they exist.
ProgressBarRecord *PostProgressBar();

VOID ResetBootFlowState();

}  // namespace vexo
