// The stored layout of the setup-data blob and of the engine tables built from it. The run-time
// tables keep the same records, so every offset below is part of the format.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

// Sub-type GUID of the freeform section that carries the blob.
inline constexpr EFI_GUID kSetupDataSectionGuid = {
    0xfe612b72, 0x203c, 0x47b1, {0x85, 0x60, 0xa6, 0x6d, 0x94, 0x6e, 0xb3, 0x71}};

#pragma pack(push, 1)

// All offsets count from the start of this header.
struct SetupDataHeader {
  UINT8 Reserved0[20];
  EFI_GUID RootFormSetGuid;
  UINT32 Reserved1;
  UINT32 TitleRecordOffset;
  UINT32 PageListOffset;
  UINT32 ControlDataOffset;
  UINT32 VariableListOffset;
  UINT32 FormPackageSizeTableOffset;
  UINT32 ActionVariableListOffset;  // also the end of the form-package size table
  UINT32 FormSetListOffset;
};
static_assert(sizeof(SetupDataHeader) == 68);
static_assert(offsetof(SetupDataHeader, RootFormSetGuid) == 20);
static_assert(offsetof(SetupDataHeader, TitleRecordOffset) == 40);
static_assert(offsetof(SetupDataHeader, FormSetListOffset) == 64);

struct TitleRecord {
  UINT8 Reserved0[8];
  UINT16 TitleStringIds[3];
  UINT16 Reserved1;
};
static_assert(sizeof(TitleRecord) == 16);
static_assert(offsetof(TitleRecord, TitleStringIds) == 8);

// Head of a list: a count followed by Count u32 offsets.
struct ListHead {
  UINT32 Count;
};
static_assert(sizeof(ListHead) == 4);

struct FormPackageSizeEntry {
  UINT32 Length;  // 24 bits used
  UINT32 Reserved;
};
static_assert(sizeof(FormPackageSizeEntry) == 8);

struct ActionVariableEntry {
  EFI_GUID VariableGuid;
  CHAR16 Name[40];
  UINT8 Flags;  // bit 0: the entry applies
  UINT8 Reserved[3];
  UINT32 ActionCode;
};
static_assert(sizeof(ActionVariableEntry) == 104);
static_assert(offsetof(ActionVariableEntry, Flags) == 96);
static_assert(offsetof(ActionVariableEntry, ActionCode) == 100);

struct FormSetRecord {
  EFI_GUID FormSetGuid;
  UINT16 Class;
  UINT16 SubClass;
};
static_assert(sizeof(FormSetRecord) == 20);

// Followed by ControlCount u32 control offsets.
struct SetupPage {
  UINT64 HiiHandle;
  UINT16 FormSetIndex;
  UINT16 FormId;
  UINT16 Reserved0;
  UINT16 TitleStringId;
  UINT16 PageId;
  UINT16 ParentPageId;
  UINT32 PageFlags;
  UINT32 Reserved1;
  UINT32 ControlCount;
};
static_assert(sizeof(SetupPage) == 32);
static_assert(offsetof(SetupPage, PageId) == 16);
static_assert(offsetof(SetupPage, ControlCount) == 28);

// The variable index of a control without storage (varstore id 0: text, action and REF
// questions, statements): it names no cache entry, so no two of them share a value.
inline constexpr UINT32 kNoVariableIndex = 0xFFFFFFFF;

// Followed by value A (manufacturing default), value B (standard default), each ValueWidth
// bytes, then DefaultStoreCount entries {u16 default-store id, ValueWidth bytes}.
struct SetupControl {
  UINT64 HiiHandle;
  UINT32 VariableIndex;
  UINT16 QuestionId;
  UINT16 DevicePathStringId;
  UINT8 DefaultStoreCount;
  UINT8 Reserved0;
  UINT16 TargetQuestionId;
  UINT16 ControlType;
  UINT16 PageIndex;
  UINT16 DestinationPageId;
  UINT16 Reserved1;
  UINT32 ControlFlags;
  UINT16 HelpStringId;
  UINT16 Reserved2;
  UINT16 EnclosedOpcodeCount;
  UINT16 Reserved3;
  UINT64 QuestionOpcode;  // stored: offset in the form package; run time: pointer
  UINT64 ConditionChain;  // stored: offset from the question opcode; run time: pointer
  UINT16 ValueWidth;
  UINT16 StoredValueWidth;
  UINT16 PromptStringId;
  UINT16 Reserved4;
};
static_assert(sizeof(SetupControl) == 64);
static_assert(offsetof(SetupControl, DefaultStoreCount) == 16);
static_assert(offsetof(SetupControl, ControlType) == 20);
static_assert(offsetof(SetupControl, ControlFlags) == 28);
static_assert(offsetof(SetupControl, HelpStringId) == 32);
static_assert(offsetof(SetupControl, EnclosedOpcodeCount) == 36);
static_assert(offsetof(SetupControl, QuestionOpcode) == 40);
static_assert(offsetof(SetupControl, ConditionChain) == 48);
static_assert(offsetof(SetupControl, ValueWidth) == 56);
static_assert(offsetof(SetupControl, PromptStringId) == 60);

struct SetupVariable {
  EFI_GUID VariableGuid;
  CHAR16 Name[40];
  UINT32 Attributes;  // 0 is taken as 7
  UINT32 VarStoreId;
  UINT32 VariableFlags;
  UINT16 NameStringId;
  UINT16 Reserved0;
  UINT64 HiiHandle;
  UINT16 Size;
  UINT8 Reserved1[6];
};
static_assert(sizeof(SetupVariable) == 128);
static_assert(offsetof(SetupVariable, Attributes) == 96);
static_assert(offsetof(SetupVariable, NameStringId) == 108);
static_assert(offsetof(SetupVariable, HiiHandle) == 112);
static_assert(offsetof(SetupVariable, Size) == 120);

#pragma pack(pop)

inline constexpr UINTN kSetupVariableNameChars = 40;

// Size of a control record with value width W and N default-store entries.
constexpr UINTN ControlRecordSize(UINTN width, UINTN defaultStores) {
  return sizeof(SetupControl) + 2 * width + defaultStores * (width + 2);
}
static_assert(ControlRecordSize(2, 3) == 80);

// Control records start on 8-byte boundaries inside the control data.
constexpr UINTN AlignControlOffset(UINTN offset) { return (offset + 7) & ~(UINTN)7; }

enum class ControlType : UINT16 {
  None = 0,
  Submenu = 1,
  Text = 3,
  Date = 4,
  Time = 5,
  OneOf = 6,
  Subtitle = 8,
  InconsistentIf = 9,
  CheckBox = 10,
  Numeric = 11,
  Password = 13,
  OrderedList = 15,
  String = 19,
  NoSubmitIf = 22,
  Action = 27,
  ResetButton = 28,
  Rule = 29,
  BoardCheckBox = 31,
};

enum class ControlState : UINT8 {
  Normal = 0,
  Hidden = 1,
  GrayedOut = 3,
  Inconsistent = 4,
  NoSubmit = 5,
};

// Control flags.
inline constexpr UINT32 kControlParsed = 0x00000001;
inline constexpr UINT32 kControlAccessMask = 0x00000006;
inline constexpr UINT32 kControlResetRequired = 0x00000008;
inline constexpr UINT32 kControlReadOnly = 0x00000010;
inline constexpr UINT32 kControlInteractive = 0x00000020;
inline constexpr UINT32 kControlDefaultFromExpression = 0x00000040;
inline constexpr UINT32 kControlRefreshMask = 0x0000FF00;
inline constexpr UINT32 kControlRefreshEvent = 0x00010000;
inline constexpr UINT32 kControlStorageExpressions = 0x00020000;

constexpr UINT32 ControlAccessField(UINT32 flags) { return (flags & kControlAccessMask) >> 1; }
constexpr UINT32 ControlRefreshInterval(UINT32 flags) { return (flags & kControlRefreshMask) >> 8; }

// Page flags.
inline constexpr UINT32 kPageDynamicTopLevel = 0x01;
inline constexpr UINT32 kPageModal = 0x10;
inline constexpr UINT32 kPageHostedDynamic = 0x20;
inline constexpr UINT32 kPageStandardFormMap = 0x40;

// Variable flags.
inline constexpr UINT32 kVariableNeverWritten = 0x0002;
inline constexpr UINT32 kVariableCacheOnly = 0x0004;
inline constexpr UINT32 kVariableEfiVarStore = 0x1000;
inline constexpr UINT32 kVariableNameValue = 0x2000;

inline constexpr UINT16 kNoDestinationPage = 0xFFFF;
inline constexpr UINT64 kDroppedPageHandle = 0xFFFF;

// Default-store ids as the parser files them.
inline constexpr UINT16 kStandardDefaultStoreId = 0x0000;
inline constexpr UINT16 kManufacturingDefaultStoreId = 0x0020;

// GUID opcode that marks a check box with the board's extension.
inline constexpr EFI_GUID kBoardCheckBoxGuid = {
    0x7fde1bf0, 0xd936, 0x4e50, {0xae, 0xf6, 0x56, 0xa1, 0x6d, 0x46, 0x1c, 0xb6}};

}  // namespace vexo
