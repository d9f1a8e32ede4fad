// Internal Forms Representation: every IFR opcode, its structure and flags (UEFI 2.x, chapter 33
// "Forms Package"), plus the common GUID opcode extensions (class, subclass, label, banner).
#pragma once

#include "HiiPackage.h"

// ---- Opcodes ----
inline constexpr UINT8 EFI_IFR_FORM_OP = 0x01;
inline constexpr UINT8 EFI_IFR_SUBTITLE_OP = 0x02;
inline constexpr UINT8 EFI_IFR_TEXT_OP = 0x03;
inline constexpr UINT8 EFI_IFR_IMAGE_OP = 0x04;
inline constexpr UINT8 EFI_IFR_ONE_OF_OP = 0x05;
inline constexpr UINT8 EFI_IFR_CHECKBOX_OP = 0x06;
inline constexpr UINT8 EFI_IFR_NUMERIC_OP = 0x07;
inline constexpr UINT8 EFI_IFR_PASSWORD_OP = 0x08;
inline constexpr UINT8 EFI_IFR_ONE_OF_OPTION_OP = 0x09;
inline constexpr UINT8 EFI_IFR_SUPPRESS_IF_OP = 0x0A;
inline constexpr UINT8 EFI_IFR_LOCKED_OP = 0x0B;
inline constexpr UINT8 EFI_IFR_ACTION_OP = 0x0C;
inline constexpr UINT8 EFI_IFR_RESET_BUTTON_OP = 0x0D;
inline constexpr UINT8 EFI_IFR_FORM_SET_OP = 0x0E;
inline constexpr UINT8 EFI_IFR_REF_OP = 0x0F;
inline constexpr UINT8 EFI_IFR_NO_SUBMIT_IF_OP = 0x10;
inline constexpr UINT8 EFI_IFR_INCONSISTENT_IF_OP = 0x11;
inline constexpr UINT8 EFI_IFR_EQ_ID_VAL_OP = 0x12;
inline constexpr UINT8 EFI_IFR_EQ_ID_ID_OP = 0x13;
inline constexpr UINT8 EFI_IFR_EQ_ID_VAL_LIST_OP = 0x14;
inline constexpr UINT8 EFI_IFR_AND_OP = 0x15;
inline constexpr UINT8 EFI_IFR_OR_OP = 0x16;
inline constexpr UINT8 EFI_IFR_NOT_OP = 0x17;
inline constexpr UINT8 EFI_IFR_RULE_OP = 0x18;
inline constexpr UINT8 EFI_IFR_GRAY_OUT_IF_OP = 0x19;
inline constexpr UINT8 EFI_IFR_DATE_OP = 0x1A;
inline constexpr UINT8 EFI_IFR_TIME_OP = 0x1B;
inline constexpr UINT8 EFI_IFR_STRING_OP = 0x1C;
inline constexpr UINT8 EFI_IFR_REFRESH_OP = 0x1D;
inline constexpr UINT8 EFI_IFR_DISABLE_IF_OP = 0x1E;
inline constexpr UINT8 EFI_IFR_ANIMATION_OP = 0x1F;
inline constexpr UINT8 EFI_IFR_TO_LOWER_OP = 0x20;
inline constexpr UINT8 EFI_IFR_TO_UPPER_OP = 0x21;
inline constexpr UINT8 EFI_IFR_MAP_OP = 0x22;
inline constexpr UINT8 EFI_IFR_ORDERED_LIST_OP = 0x23;
inline constexpr UINT8 EFI_IFR_VARSTORE_OP = 0x24;
inline constexpr UINT8 EFI_IFR_VARSTORE_NAME_VALUE_OP = 0x25;
inline constexpr UINT8 EFI_IFR_VARSTORE_EFI_OP = 0x26;
inline constexpr UINT8 EFI_IFR_VARSTORE_DEVICE_OP = 0x27;
inline constexpr UINT8 EFI_IFR_VERSION_OP = 0x28;
// Closes the innermost scope still open, so a parser has to pair each END with an earlier opcode
// whose Scope bit was set.
inline constexpr UINT8 EFI_IFR_END_OP = 0x29;
inline constexpr UINT8 EFI_IFR_MATCH_OP = 0x2A;
inline constexpr UINT8 EFI_IFR_GET_OP = 0x2B;
inline constexpr UINT8 EFI_IFR_SET_OP = 0x2C;
inline constexpr UINT8 EFI_IFR_READ_OP = 0x2D;
inline constexpr UINT8 EFI_IFR_WRITE_OP = 0x2E;
inline constexpr UINT8 EFI_IFR_EQUAL_OP = 0x2F;
inline constexpr UINT8 EFI_IFR_NOT_EQUAL_OP = 0x30;
inline constexpr UINT8 EFI_IFR_GREATER_THAN_OP = 0x31;
inline constexpr UINT8 EFI_IFR_GREATER_EQUAL_OP = 0x32;
inline constexpr UINT8 EFI_IFR_LESS_THAN_OP = 0x33;
inline constexpr UINT8 EFI_IFR_LESS_EQUAL_OP = 0x34;
inline constexpr UINT8 EFI_IFR_BITWISE_AND_OP = 0x35;
inline constexpr UINT8 EFI_IFR_BITWISE_OR_OP = 0x36;
inline constexpr UINT8 EFI_IFR_BITWISE_NOT_OP = 0x37;
inline constexpr UINT8 EFI_IFR_SHIFT_LEFT_OP = 0x38;
inline constexpr UINT8 EFI_IFR_SHIFT_RIGHT_OP = 0x39;
inline constexpr UINT8 EFI_IFR_ADD_OP = 0x3A;
inline constexpr UINT8 EFI_IFR_SUBTRACT_OP = 0x3B;
inline constexpr UINT8 EFI_IFR_MULTIPLY_OP = 0x3C;
inline constexpr UINT8 EFI_IFR_DIVIDE_OP = 0x3D;
inline constexpr UINT8 EFI_IFR_MODULO_OP = 0x3E;
inline constexpr UINT8 EFI_IFR_RULE_REF_OP = 0x3F;
inline constexpr UINT8 EFI_IFR_QUESTION_REF1_OP = 0x40;
inline constexpr UINT8 EFI_IFR_QUESTION_REF2_OP = 0x41;
inline constexpr UINT8 EFI_IFR_UINT8_OP = 0x42;
inline constexpr UINT8 EFI_IFR_UINT16_OP = 0x43;
inline constexpr UINT8 EFI_IFR_UINT32_OP = 0x44;
inline constexpr UINT8 EFI_IFR_UINT64_OP = 0x45;
inline constexpr UINT8 EFI_IFR_TRUE_OP = 0x46;
inline constexpr UINT8 EFI_IFR_FALSE_OP = 0x47;
inline constexpr UINT8 EFI_IFR_TO_UINT_OP = 0x48;
inline constexpr UINT8 EFI_IFR_TO_STRING_OP = 0x49;
inline constexpr UINT8 EFI_IFR_TO_BOOLEAN_OP = 0x4A;
inline constexpr UINT8 EFI_IFR_MID_OP = 0x4B;
inline constexpr UINT8 EFI_IFR_FIND_OP = 0x4C;
inline constexpr UINT8 EFI_IFR_TOKEN_OP = 0x4D;
inline constexpr UINT8 EFI_IFR_STRING_REF1_OP = 0x4E;
inline constexpr UINT8 EFI_IFR_STRING_REF2_OP = 0x4F;
inline constexpr UINT8 EFI_IFR_CONDITIONAL_OP = 0x50;
// Not adjacent to the other two question references at 0x40 and 0x41, so a range check over REF1
// to REF2 misses it.
inline constexpr UINT8 EFI_IFR_QUESTION_REF3_OP = 0x51;
inline constexpr UINT8 EFI_IFR_ZERO_OP = 0x52;
inline constexpr UINT8 EFI_IFR_ONE_OP = 0x53;
inline constexpr UINT8 EFI_IFR_ONES_OP = 0x54;
inline constexpr UINT8 EFI_IFR_UNDEFINED_OP = 0x55;
inline constexpr UINT8 EFI_IFR_LENGTH_OP = 0x56;
inline constexpr UINT8 EFI_IFR_DUP_OP = 0x57;
inline constexpr UINT8 EFI_IFR_THIS_OP = 0x58;
inline constexpr UINT8 EFI_IFR_SPAN_OP = 0x59;
inline constexpr UINT8 EFI_IFR_VALUE_OP = 0x5A;
inline constexpr UINT8 EFI_IFR_DEFAULT_OP = 0x5B;
inline constexpr UINT8 EFI_IFR_DEFAULTSTORE_OP = 0x5C;
inline constexpr UINT8 EFI_IFR_FORM_MAP_OP = 0x5D;
inline constexpr UINT8 EFI_IFR_CATENATE_OP = 0x5E;
inline constexpr UINT8 EFI_IFR_GUID_OP = 0x5F;
inline constexpr UINT8 EFI_IFR_SECURITY_OP = 0x60;
inline constexpr UINT8 EFI_IFR_MODAL_TAG_OP = 0x61;
inline constexpr UINT8 EFI_IFR_REFRESH_ID_OP = 0x62;
inline constexpr UINT8 EFI_IFR_WARNING_IF_OP = 0x63;
inline constexpr UINT8 EFI_IFR_MATCH2_OP = 0x64;

// ---- Form-set class GUIDs and default stores ----
inline constexpr EFI_GUID EFI_HII_PLATFORM_SETUP_FORMSET_GUID = {
    0x93039971, 0x8545, 0x4b04, {0xb4, 0x5e, 0x32, 0xeb, 0x83, 0x26, 0x04, 0x0e}};
inline constexpr EFI_GUID EFI_HII_DRIVER_HEALTH_FORMSET_GUID = {
    0xf22fc20c, 0x8cf4, 0x45eb, {0x8e, 0x06, 0xad, 0x4e, 0x50, 0xb9, 0x5d, 0xd3}};
inline constexpr EFI_GUID EFI_HII_USER_CREDENTIAL_FORMSET_GUID = {
    0x337f4407, 0x5aee, 0x4b83, {0xb2, 0xa7, 0x4e, 0xad, 0xca, 0x30, 0x88, 0xcd}};
inline constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = {
    0x3bd2f4ec, 0xe524, 0x46e4, {0xa9, 0xd8, 0x51, 0x01, 0x17, 0x42, 0x55, 0x62}};

inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_STANDARD = 0x0000;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_MANUFACTURING = 0x0001;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_SAFE = 0x0002;
// The three vendor ranges run on without a gap from 0x4000 to 0xffff, so the top two bits of an ID
// pick its range: 01 platform, 10 hardware, 11 firmware. For example, 0x8001 is a hardware
// default.
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_PLATFORM_BEGIN = 0x4000;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_PLATFORM_END = 0x7fff;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_HARDWARE_BEGIN = 0x8000;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_HARDWARE_END = 0xbfff;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_FIRMWARE_BEGIN = 0xc000;
inline constexpr UINT16 EFI_HII_DEFAULT_CLASS_FIRMWARE_END = 0xffff;

#pragma pack(push, 1)

// ---- Value types ----
struct EFI_HII_TIME {
  UINT8 Hour;
  UINT8 Minute;
  UINT8 Second;
};
static_assert(sizeof(EFI_HII_TIME) == 3);

// Year takes two bytes, which makes a date 4 bytes long where a time is 3.
struct EFI_HII_DATE {
  UINT16 Year;
  UINT8 Month;
  UINT8 Day;
};
static_assert(sizeof(EFI_HII_DATE) == 4);

// Full address of a jump target: 2 + 2 + 16 + 2 = 22 bytes. It is the largest fixed-size value,
// and so sets the size of EFI_IFR_TYPE_VALUE.
struct EFI_HII_REF {
  EFI_QUESTION_ID QuestionId;
  EFI_FORM_ID FormId;
  EFI_GUID FormSetGuid;
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_HII_REF) == 22);

// Holds one value, with the accompanying type code telling which member is live. Packing keeps it
// at 22 bytes; natural alignment of u64 would round it up to 24. Stored opcodes carry just the
// bytes their type needs, so copying sizeof this union out of an opcode can run past its end.
union EFI_IFR_TYPE_VALUE {
  UINT8 u8;
  UINT16 u16;
  UINT32 u32;
  UINT64 u64;
  BOOLEAN b;
  EFI_HII_TIME time;
  EFI_HII_DATE date;
  EFI_STRING_ID string;
  EFI_HII_REF ref;
  UINT8 buffer[22];  // EFI_IFR_TYPE_BUFFER: the actual length follows from the opcode
};
static_assert(sizeof(EFI_IFR_TYPE_VALUE) == 22);

#pragma pack(pop)

// The four numeric codes match the EFI_IFR_NUMERIC_SIZE_* values 0 to 3, so the width in bytes is
// 1 shifted left by the code: code 2 gives 4 bytes.
inline constexpr UINT8 EFI_IFR_TYPE_NUM_SIZE_8 = 0x00;
inline constexpr UINT8 EFI_IFR_TYPE_NUM_SIZE_16 = 0x01;
inline constexpr UINT8 EFI_IFR_TYPE_NUM_SIZE_32 = 0x02;
inline constexpr UINT8 EFI_IFR_TYPE_NUM_SIZE_64 = 0x03;
inline constexpr UINT8 EFI_IFR_TYPE_BOOLEAN = 0x04;
inline constexpr UINT8 EFI_IFR_TYPE_TIME = 0x05;
inline constexpr UINT8 EFI_IFR_TYPE_DATE = 0x06;
inline constexpr UINT8 EFI_IFR_TYPE_STRING = 0x07;
inline constexpr UINT8 EFI_IFR_TYPE_OTHER = 0x08;
inline constexpr UINT8 EFI_IFR_TYPE_UNDEFINED = 0x09;
inline constexpr UINT8 EFI_IFR_TYPE_ACTION = 0x0A;
inline constexpr UINT8 EFI_IFR_TYPE_BUFFER = 0x0B;
inline constexpr UINT8 EFI_IFR_TYPE_REF = 0x0C;

#pragma pack(push, 1)

// ---- Common headers ----
struct EFI_IFR_OP_HEADER {
  UINT8 OpCode;
  // Seven bits cap an opcode at 127 bytes, which also bounds any name, list or GUID payload stored
  // inside it. With bit-fields allocated from the low bit, Length fills bits 0 to 6 and Scope is
  // bit 7, the same split that IfrOpLength and IfrOpScope make by masking.
  UINT8 Length : 7;  // whole opcode, header included
  UINT8 Scope : 1;   // opens a scope that a later END closes
};
static_assert(sizeof(EFI_IFR_OP_HEADER) == 2);

// Both are string IDs, not text; the wording is looked up in the string packages for the current
// language.
struct EFI_IFR_STATEMENT_HEADER {
  EFI_STRING_ID Prompt;
  EFI_STRING_ID Help;
};
static_assert(sizeof(EFI_IFR_STATEMENT_HEADER) == 4);

// Common start of the question opcodes, placed right after the 2-byte opcode header. It is 4 + 2 +
// 2 + 2 + 1 = 11 bytes, so question-specific fields begin at byte 13.
struct EFI_IFR_QUESTION_HEADER {
  EFI_IFR_STATEMENT_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  // Refers to the varstore opcode that declared the same ID; zero means the question has no
  // storage behind it.
  EFI_VARSTORE_ID VarStoreId;
  // The kind of varstore decides which member applies: a name/value store is addressed by the
  // string ID of the name, a buffer store by byte offset. Both are 16 bits wide, so nothing in the
  // question itself tells them apart.
  union {
    EFI_STRING_ID VarName;
    UINT16 VarOffset;
  } VarStoreInfo;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_QUESTION_HEADER) == 11);

#pragma pack(pop)

// Raw opcode header access for unaligned byte buffers.
inline UINT8 IfrOpCode(const void *op) { return static_cast<const UINT8 *>(op)[0]; }
// Masks off the Scope bit: a second byte of 0x8E yields 14, and IfrOpScope reports true for it. A
// loop that steps by this length must reject values below 2, because a zero would leave it on the
// same opcode forever.
inline UINT8 IfrOpLength(const void *op) { return static_cast<const UINT8 *>(op)[1] & 0x7f; }
// Returns true when the opcode has nested opcodes after it, up to the matching END; a parser
// raises its depth here and lowers it at END.
inline bool IfrOpScope(const void *op) { return (static_cast<const UINT8 *>(op)[1] & 0x80) != 0; }

// Question flags.
inline constexpr UINT8 EFI_IFR_FLAG_READ_ONLY = 0x01;
// Asks the browser to call the driver's config access callback for this question. The flags in
// this group belong in EFI_IFR_QUESTION_HEADER.Flags, not in the separate Flags byte that some
// question opcodes add.
inline constexpr UINT8 EFI_IFR_FLAG_CALLBACK = 0x04;
inline constexpr UINT8 EFI_IFR_FLAG_RESET_REQUIRED = 0x10;
inline constexpr UINT8 EFI_IFR_FLAG_REST_STYLE = 0x20;
inline constexpr UINT8 EFI_IFR_FLAG_RECONNECT_REQUIRED = 0x40;
inline constexpr UINT8 EFI_IFR_FLAG_OPTIONS_ONLY = 0x80;

#pragma pack(push, 1)

// ---- Form sets, forms, varstores and defaults ----
// EFI_IFR_FORM_SET is followed by (Flags & EFI_IFR_FORM_SET_CLASS_GUID_COUNT) class GUIDs.
struct EFI_IFR_FORM_SET {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  EFI_STRING_ID FormSetTitle;
  EFI_STRING_ID Help;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_FORM_SET) == 23);
// Masks the low two bits, so up to three class GUIDs can follow. Header.Length is 23 + 16 x the
// count: two GUIDs give 55, and three give 71.
inline constexpr UINT8 EFI_IFR_FORM_SET_CLASS_GUID_COUNT = 0x03;

// Just the header, so its encoded length is 2. It carries no reference to the opcode it closes;
// nesting alone determines that.
struct EFI_IFR_END {
  EFI_IFR_OP_HEADER Header;
};

struct EFI_IFR_FORM {
  EFI_IFR_OP_HEADER Header;
  EFI_FORM_ID FormId;
  EFI_STRING_ID FormTitle;
};
static_assert(sizeof(EFI_IFR_FORM) == 6);

// The number of records is (Header.Length - 4) / 18, so a FORM_MAP of length 40 holds two. The
// 127-byte limit leaves room for six at most.
struct EFI_IFR_FORM_MAP_METHOD {
  EFI_STRING_ID MethodTitle;
  EFI_GUID MethodIdentifier;
};
static_assert(sizeof(EFI_IFR_FORM_MAP_METHOD) == 18);

// Followed by one or more EFI_IFR_FORM_MAP_METHOD records.
struct EFI_IFR_FORM_MAP {
  EFI_IFR_OP_HEADER Header;
  EFI_FORM_ID FormId;
};
static_assert(sizeof(EFI_IFR_FORM_MAP) == 4);

// Describes a buffer store. Guid comes before VarStoreId here, whereas the EFI and name/value
// variants put the ID first, so the ID cannot be read at one common offset.
struct EFI_IFR_VARSTORE {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  EFI_VARSTORE_ID VarStoreId;
  UINT16 Size;
  UINT8 Name[1];  // ASCII, NUL terminated
};
// Bytes before the name: 2 + 16 + 2 + 2. Use this rather than sizeof, which already counts one
// name byte. Header.Length is 22 plus the name with its NUL, so "Setup" gives 22 + 6 = 28.
inline constexpr UINTN EFI_IFR_VARSTORE_FIXED_SIZE = 22;
static_assert(offsetof(EFI_IFR_VARSTORE, Name) == EFI_IFR_VARSTORE_FIXED_SIZE);

// A store backed by a UEFI variable: Name and Guid identify the variable, and Attributes holds its
// variable attributes.
struct EFI_IFR_VARSTORE_EFI {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
  UINT32 Attributes;
  UINT16 Size;
  UINT8 Name[1];  // ASCII, NUL terminated
};
// Four more than the plain varstore because of Attributes: 2 + 2 + 16 + 4 + 2. With the 127-byte
// limit, 101 bytes remain for the name and its NUL.
inline constexpr UINTN EFI_IFR_VARSTORE_EFI_FIXED_SIZE = 26;
static_assert(offsetof(EFI_IFR_VARSTORE_EFI, Name) == EFI_IFR_VARSTORE_EFI_FIXED_SIZE);

// Has neither size nor name, since its contents are separate values, each named through the
// question's VarStoreInfo.VarName.
struct EFI_IFR_VARSTORE_NAME_VALUE {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_IFR_VARSTORE_NAME_VALUE) == 20);

struct EFI_IFR_VARSTORE_DEVICE {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_VARSTORE_DEVICE) == 4);

// Gives a displayable name to a default ID. DEFAULT and RESET_BUTTON select the same set of
// defaults by repeating this DefaultId.
struct EFI_IFR_DEFAULTSTORE {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DefaultName;
  UINT16 DefaultId;
};
static_assert(sizeof(EFI_IFR_DEFAULTSTORE) == 6);

// The value's size follows from Type; Header.Length is 6 plus that size.
struct EFI_IFR_DEFAULT {
  EFI_IFR_OP_HEADER Header;
  UINT16 DefaultId;
  UINT8 Type;
  // Starts at byte 5, directly after the one-byte Type, so a 16-bit default ends at byte 7. The
  // union reserves 22 bytes whatever the type, so read only as many as IfrTypeValueSize gives for
  // Type.
  EFI_IFR_TYPE_VALUE Value;
};
static_assert(offsetof(EFI_IFR_DEFAULT, Value) == 5);

// A DEFAULT whose value comes from the expression in its scope.
struct EFI_IFR_DEFAULT_2 {
  // Shares opcode 0x5B and its first five bytes with EFI_IFR_DEFAULT. A length of exactly 5 means
  // no inline value is present, and the nested VALUE opcode has to be evaluated instead.
  EFI_IFR_OP_HEADER Header;
  UINT16 DefaultId;
  UINT8 Type;
};
static_assert(sizeof(EFI_IFR_DEFAULT_2) == 5);

// Carries no value itself; the expression in its scope computes it for the enclosing question or
// default.
struct EFI_IFR_VALUE {
  EFI_IFR_OP_HEADER Header;
};

// Names the expression in its scope so that EFI_IFR_RULE_REF can reuse it by RuleId within the
// form. One byte limits the IDs to 256 distinct values.
struct EFI_IFR_RULE {
  EFI_IFR_OP_HEADER Header;
  UINT8 RuleId;
};
static_assert(sizeof(EFI_IFR_RULE) == 3);

// ---- Statements ----
struct EFI_IFR_SUBTITLE {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_SUBTITLE) == 7);
inline constexpr UINT8 EFI_IFR_FLAGS_HORIZONTAL = 0x01;

struct EFI_IFR_TEXT {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  // String ID of a second piece of text, shown in addition to the prompt.
  EFI_STRING_ID TextTwo;
};
static_assert(sizeof(EFI_IFR_TEXT) == 8);

struct EFI_IFR_IMAGE {
  EFI_IFR_OP_HEADER Header;
  EFI_IMAGE_ID Id;
};
static_assert(sizeof(EFI_IFR_IMAGE) == 4);

struct EFI_IFR_ANIMATION {
  EFI_IFR_OP_HEADER Header;
  EFI_ANIMATION_ID Id;
};
static_assert(sizeof(EFI_IFR_ANIMATION) == 4);

// A statement rather than a question: it has no question ID or storage, and applies the defaults
// stored under DefaultId.
struct EFI_IFR_RESET_BUTTON {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  EFI_DEFAULT_ID DefaultId;
};
static_assert(sizeof(EFI_IFR_RESET_BUTTON) == 8);

struct EFI_IFR_LOCKED {
  EFI_IFR_OP_HEADER Header;
};
struct EFI_IFR_VERSION {
  EFI_IFR_OP_HEADER Header;
};
struct EFI_IFR_MODAL_TAG {
  EFI_IFR_OP_HEADER Header;
};

// ---- Questions ----
struct EFI_IFR_ACTION {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // String ID of a configuration string that is processed when the action is chosen.
  EFI_STRING_ID QuestionConfig;
};
static_assert(sizeof(EFI_IFR_ACTION) == 15);

// Action without a configuration string. It uses the same opcode as EFI_IFR_ACTION, so
// Header.Length tells them apart: 13 here, 15 there. Check it before reading QuestionConfig.
struct EFI_IFR_ACTION_1 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
};
static_assert(sizeof(EFI_IFR_ACTION_1) == 13);

// The five REF layouts share opcode 0x0F and differ only by Header.Length: 13, 15, 17, 33 or 35.
// The longer ones extend this layout at the end, so a reader can take FormId from length 15 up and
// test the length before each further field.
struct EFI_IFR_REF {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
};
static_assert(sizeof(EFI_IFR_REF) == 15);

struct EFI_IFR_REF2 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  // The question to jump to on the target form. The link's own ID is Question.QuestionId, so
  // mixing them up makes the link point at itself or register under the wrong ID.
  EFI_QUESTION_ID QuestionId;
};
static_assert(sizeof(EFI_IFR_REF2) == 17);

struct EFI_IFR_REF3 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  // Form set that holds the target form, needed when the link leaves the current form set. It adds
  // 16 bytes to REF2's 17.
  EFI_GUID FormSetId;
};
static_assert(sizeof(EFI_IFR_REF3) == 33);

struct EFI_IFR_REF4 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  EFI_GUID FormSetId;
  // String ID of the text form of a device path, which selects the device whose form set is meant.
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_REF4) == 35);

// The target is the question's value (an EFI_HII_REF).
struct EFI_IFR_REF5 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
};
static_assert(sizeof(EFI_IFR_REF5) == 13);

struct EFI_IFR_CHECKBOX {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // Separate from Question.Flags, which sits one byte earlier. This one holds the CHECKBOX_DEFAULT
  // bits, while read-only and callback bits go in the other.
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_CHECKBOX) == 14);
inline constexpr UINT8 EFI_IFR_CHECKBOX_DEFAULT = 0x01;
inline constexpr UINT8 EFI_IFR_CHECKBOX_DEFAULT_MFG = 0x02;

// Three consecutive values whose width varies, so the members overlap at different strides:
// MaxValue is at byte 1, 2, 4 or 8 depending on the width. Reading through the wrong member mixes
// neighbouring limits together. Only the 64-bit form fills all 24 bytes; the 8-bit form uses 3.
union MINMAXSTEP_DATA {
  struct {
    UINT8 MinValue;
    UINT8 MaxValue;
    UINT8 Step;
  } u8;
  struct {
    UINT16 MinValue;
    UINT16 MaxValue;
    UINT16 Step;
  } u16;
  struct {
    UINT32 MinValue;
    UINT32 MaxValue;
    UINT32 Step;
  } u32;
  struct {
    UINT64 MinValue;
    UINT64 MaxValue;
    UINT64 Step;
  } u64;
};
static_assert(sizeof(MINMAXSTEP_DATA) == 24);

// NUMERIC and ONE_OF: Header.Length is 14 + 3 x the value size (Flags & EFI_IFR_NUMERIC_SIZE).
struct EFI_IFR_NUMERIC {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
  // Trailing and variable in length: a 16-bit numeric stores 6 bytes here for a total of 20,
  // although sizeof the struct is 38. Bytes past Header.Length belong to the next opcode.
  MINMAXSTEP_DATA data;
};
static_assert(offsetof(EFI_IFR_NUMERIC, data) == 14);
static_assert(sizeof(EFI_IFR_NUMERIC) == 38);

// Same layout as EFI_IFR_NUMERIC, including the size bits in Flags. The choices themselves are
// ONE_OF_OPTION opcodes nested in its scope.
struct EFI_IFR_ONE_OF {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
  MINMAXSTEP_DATA data;
};
static_assert(offsetof(EFI_IFR_ONE_OF, data) == 14);

// Mask for the width code, where width is 1 << (Flags & 3). For example, Flags of 0x12 means
// 4-byte values shown as unsigned decimal, and a Header.Length of 14 + 3 x 4 = 26.
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE = 0x03;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_1 = 0x00;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_2 = 0x01;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_4 = 0x02;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_8 = 0x03;
// Mask to apply before comparing with the DISPLAY values: signed decimal is zero, so it cannot be
// detected by testing a bit.
inline constexpr UINT8 EFI_IFR_DISPLAY = 0x30;
inline constexpr UINT8 EFI_IFR_DISPLAY_INT_DEC = 0x00;
inline constexpr UINT8 EFI_IFR_DISPLAY_UINT_DEC = 0x10;
inline constexpr UINT8 EFI_IFR_DISPLAY_UINT_HEX = 0x20;

struct EFI_IFR_ONE_OF_OPTION {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Option;
  UINT8 Flags;
  // One of the EFI_IFR_TYPE_* codes. A string option has a 2-byte value and thus a length of 8,
  // while an 8-bit number gives 7. IfrTypeValueSize returns 0 for a buffer, whose size is
  // Header.Length - 6.
  UINT8 Type;
  EFI_IFR_TYPE_VALUE Value;  // its size follows from Type; Header.Length is 6 plus that size
};
static_assert(offsetof(EFI_IFR_ONE_OF_OPTION, Value) == 6);
// These sit at 0x10 and 0x20, unlike the checkbox defaults at 0x01 and 0x02, so the two sets are
// not interchangeable.
inline constexpr UINT8 EFI_IFR_OPTION_DEFAULT = 0x10;
inline constexpr UINT8 EFI_IFR_OPTION_DEFAULT_MFG = 0x20;

struct EFI_IFR_STRING {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // Both limits count characters, not bytes, and are one byte wide, so 255 is the ceiling. With
  // 16-bit characters, a MaxSize of 20 needs 40 bytes of storage.
  UINT8 MinSize;
  UINT8 MaxSize;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_STRING) == 16);
inline constexpr UINT8 EFI_IFR_STRING_MULTI_LINE = 0x01;

// Its limits are 16 bits wide, unlike those of EFI_IFR_STRING, so the two structures cannot share
// parsing code after byte 13.
struct EFI_IFR_PASSWORD {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT16 MinSize;
  UINT16 MaxSize;
};
static_assert(sizeof(EFI_IFR_PASSWORD) == 17);

struct EFI_IFR_ORDERED_LIST {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // Upper bound on the number of entries in the stored array. The width of an entry is not
  // recorded here; it follows from the type of the nested options.
  UINT8 MaxContainers;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_ORDERED_LIST) == 15);
inline constexpr UINT8 EFI_IFR_UNIQUE_SET = 0x01;
inline constexpr UINT8 EFI_IFR_NO_EMPTY_SET = 0x02;

struct EFI_IFR_DATE {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_DATE) == 14);
inline constexpr UINT8 EFI_QF_DATE_YEAR_SUPPRESS = 0x01;
inline constexpr UINT8 EFI_QF_DATE_MONTH_SUPPRESS = 0x02;
inline constexpr UINT8 EFI_QF_DATE_DAY_SUPPRESS = 0x04;
// Two-bit field saying where the date lives. Mask with it first, then compare: NORMAL uses the
// question's varstore, TIME the system clock and WAKEUP the wake-up alarm. The suppress bits below
// it are independent and can be combined.
inline constexpr UINT8 EFI_QF_DATE_STORAGE = 0x30;
inline constexpr UINT8 QF_DATE_STORAGE_NORMAL = 0x00;
inline constexpr UINT8 QF_DATE_STORAGE_TIME = 0x10;
inline constexpr UINT8 QF_DATE_STORAGE_WAKEUP = 0x20;

struct EFI_IFR_TIME {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_TIME) == 14);
inline constexpr UINT8 QF_TIME_HOUR_SUPPRESS = 0x01;
inline constexpr UINT8 QF_TIME_MINUTE_SUPPRESS = 0x02;
inline constexpr UINT8 QF_TIME_SECOND_SUPPRESS = 0x04;
// Same bit positions as EFI_QF_DATE_STORAGE, so a time question's Flags decode like a date's, with
// hour, minute and second in place of year, month and day.
inline constexpr UINT8 QF_TIME_STORAGE = 0x30;
inline constexpr UINT8 QF_TIME_STORAGE_NORMAL = 0x00;
inline constexpr UINT8 QF_TIME_STORAGE_TIME = 0x10;
inline constexpr UINT8 QF_TIME_STORAGE_WAKEUP = 0x20;

// ---- Conditions and question attributes ----
struct EFI_IFR_SUPPRESS_IF {
  EFI_IFR_OP_HEADER Header;
};
// Shows the nested statements but blocks editing, where SUPPRESS_IF hides them. In both, the scope
// first holds the condition's expression and then the statements it governs, up to END.
struct EFI_IFR_GRAY_OUT_IF {
  EFI_IFR_OP_HEADER Header;
};
// Unlike the other two, its condition is settled when the form set is opened and is not evaluated
// again as answers change.
struct EFI_IFR_DISABLE_IF {
  EFI_IFR_OP_HEADER Header;
};

// Nested in a question. When the expression in its scope is true, the new value is refused and the
// string Error is shown.
struct EFI_IFR_INCONSISTENT_IF {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Error;
};
static_assert(sizeof(EFI_IFR_INCONSISTENT_IF) == 4);

// Same layout as INCONSISTENT_IF but checked at submission, so a user can leave the question in
// this state while still editing.
struct EFI_IFR_NO_SUBMIT_IF {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Error;
};
static_assert(sizeof(EFI_IFR_NO_SUBMIT_IF) == 4);

struct EFI_IFR_WARNING_IF {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Warning;
  // Seconds the warning stays up; zero leaves it until the user responds.
  UINT8 TimeOut;
};
static_assert(sizeof(EFI_IFR_WARNING_IF) == 5);

struct EFI_IFR_REFRESH {
  EFI_IFR_OP_HEADER Header;
  // Interval in seconds between re-reads of the question; zero means no automatic refresh.
  UINT8 RefreshInterval;
};
static_assert(sizeof(EFI_IFR_REFRESH) == 3);

// Refreshes on an event rather than a timer: signalling the event group with this GUID triggers
// the update.
struct EFI_IFR_REFRESH_ID {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID RefreshEventGroupId;
};
static_assert(sizeof(EFI_IFR_REFRESH_ID) == 18);

// An expression that pushes whether the current user holds the permission named by the GUID.
struct EFI_IFR_SECURITY {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Permissions;
};
static_assert(sizeof(EFI_IFR_SECURITY) == 18);

// ---- GUID opcodes ----
struct EFI_IFR_GUID {
  EFI_IFR_OP_HEADER Header;
  // Says who defines the data that follows, so compare it before interpreting any of that data.
  // The payload is Header.Length - 18 bytes, at most 109.
  EFI_GUID Guid;
  // optional data follows
};
static_assert(sizeof(EFI_IFR_GUID) == 18);

// ---- Expressions ----
struct EFI_IFR_EQ_ID_VAL {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  // Compared as 16 bits, so larger constants need a general expression with EQUAL instead.
  UINT16 Value;
};
static_assert(sizeof(EFI_IFR_EQ_ID_VAL) == 6);

struct EFI_IFR_EQ_ID_ID {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId1;
  EFI_QUESTION_ID QuestionId2;
};
static_assert(sizeof(EFI_IFR_EQ_ID_ID) == 6);

struct EFI_IFR_EQ_ID_VAL_LIST {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  UINT16 ListLength;
  UINT16 ValueList[1];
};
// Bytes before the list. Header.Length is 6 + 2 x ListLength: three values give 12, and the
// 127-byte limit allows at most 60. ListLength should be checked against Header.Length before
// walking ValueList.
inline constexpr UINTN EFI_IFR_EQ_ID_VAL_LIST_FIXED_SIZE = 6;
static_assert(offsetof(EFI_IFR_EQ_ID_VAL_LIST, ValueList) == EFI_IFR_EQ_ID_VAL_LIST_FIXED_SIZE);

struct EFI_IFR_UINT8 {
  EFI_IFR_OP_HEADER Header;
  UINT8 Value;
};
static_assert(sizeof(EFI_IFR_UINT8) == 3);
struct EFI_IFR_UINT16 {
  EFI_IFR_OP_HEADER Header;
  UINT16 Value;
};
static_assert(sizeof(EFI_IFR_UINT16) == 4);
struct EFI_IFR_UINT32 {
  EFI_IFR_OP_HEADER Header;
  UINT32 Value;
};
static_assert(sizeof(EFI_IFR_UINT32) == 6);
// Value sits at byte 2, so it is unaligned even when the opcode starts on an 8-byte boundary;
// packing makes the compiler generate suitable access.
struct EFI_IFR_UINT64 {
  EFI_IFR_OP_HEADER Header;
  UINT64 Value;
};
static_assert(sizeof(EFI_IFR_UINT64) == 10);

// Pushes the value of a question whose ID is fixed in the opcode; REF2 and the REF3 forms take the
// ID from the expression stack.
struct EFI_IFR_QUESTION_REF1 {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF1) == 4);
struct EFI_IFR_QUESTION_REF2 {
  EFI_IFR_OP_HEADER Header;
};
// The three REF3 layouts share opcode 0x51, with Header.Length selecting among them: 2 has no
// extra fields, 4 adds DevicePath, and 20 adds DevicePath and the form set's Guid.
struct EFI_IFR_QUESTION_REF3 {
  EFI_IFR_OP_HEADER Header;
};
struct EFI_IFR_QUESTION_REF3_2 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF3_2) == 4);
struct EFI_IFR_QUESTION_REF3_3 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF3_3) == 20);

struct EFI_IFR_RULE_REF {
  EFI_IFR_OP_HEADER Header;
  UINT8 RuleId;
};
static_assert(sizeof(EFI_IFR_RULE_REF) == 3);

struct EFI_IFR_STRING_REF1 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID StringId;
};
static_assert(sizeof(EFI_IFR_STRING_REF1) == 4);
// Takes the string ID from the expression stack, where STRING_REF1 has it in the opcode.
struct EFI_IFR_STRING_REF2 {
  EFI_IFR_OP_HEADER Header;
};

// Pushes the value of the question that encloses the expression, so it needs no ID.
struct EFI_IFR_THIS {
  EFI_IFR_OP_HEADER Header;
};

struct EFI_IFR_GET {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  // Chosen by the kind of store that VarStoreId refers to, as in EFI_IFR_QUESTION_HEADER.
  union {
    EFI_STRING_ID VarName;
    UINT16 VarOffset;
  } VarStoreInfo;
  // An EFI_IFR_TYPE_* code that sets how many bytes are read and how they are interpreted.
  UINT8 VarStoreType;
};
static_assert(sizeof(EFI_IFR_GET) == 7);

// Laid out exactly like EFI_IFR_GET, but it pops the value to store and pushes whether the store
// succeeded.
struct EFI_IFR_SET {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  union {
    EFI_STRING_ID VarName;
    UINT16 VarOffset;
  } VarStoreInfo;
  UINT8 VarStoreType;
};
static_assert(sizeof(EFI_IFR_SET) == 7);

struct EFI_IFR_READ {
  EFI_IFR_OP_HEADER Header;
};
struct EFI_IFR_WRITE {
  EFI_IFR_OP_HEADER Header;
};

struct EFI_IFR_TO_STRING {
  EFI_IFR_OP_HEADER Header;
  // Its meaning depends on the operand: 0 to 3 select a number format, while 0 or 8 select the
  // character width of a buffer. Zero is therefore both UNSIGNED_DEC and ASCII, and cannot be
  // decoded without knowing the operand's type.
  UINT8 Format;
};
static_assert(sizeof(EFI_IFR_TO_STRING) == 3);
inline constexpr UINT8 EFI_IFR_STRING_UNSIGNED_DEC = 0;
inline constexpr UINT8 EFI_IFR_STRING_SIGNED_DEC = 1;
inline constexpr UINT8 EFI_IFR_STRING_LOWERCASE_HEX = 2;
inline constexpr UINT8 EFI_IFR_STRING_UPPERCASE_HEX = 3;
inline constexpr UINT8 EFI_IFR_STRING_ASCII = 0;
inline constexpr UINT8 EFI_IFR_STRING_UNICODE = 8;

struct EFI_IFR_FIND {
  EFI_IFR_OP_HEADER Header;
  UINT8 Format;
};
static_assert(sizeof(EFI_IFR_FIND) == 3);
inline constexpr UINT8 EFI_IFR_FF_CASE_SENSITIVE = 0x00;
inline constexpr UINT8 EFI_IFR_FF_CASE_INSENSITIVE = 0x01;

struct EFI_IFR_SPAN {
  EFI_IFR_OP_HEADER Header;
  // Chooses whether the scan stops at the first character inside the given set or the first one
  // outside it.
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_SPAN) == 3);
inline constexpr UINT8 EFI_IFR_FLAGS_FIRST_MATCHING = 0x00;
inline constexpr UINT8 EFI_IFR_FLAGS_FIRST_NON_MATCHING = 0x01;

struct EFI_IFR_MATCH2 {
  EFI_IFR_OP_HEADER Header;
  // Names the regular expression syntax of the pattern, which is the one thing this adds over
  // MATCH.
  EFI_GUID SyntaxType;
};
static_assert(sizeof(EFI_IFR_MATCH2) == 18);

// Operators with no operands beyond the header: AND, OR, NOT, EQUAL ... CATENATE, MAP, MID,
// TOKEN, CONDITIONAL, TRUE, FALSE, ZERO, ONE, ONES, UNDEFINED, LENGTH, DUP, VERSION, TO_UINT,
// TO_BOOLEAN, TO_LOWER, TO_UPPER, BITWISE_*, SHIFT_*, arithmetic and MATCH.
struct EFI_IFR_OPERATOR {
  EFI_IFR_OP_HEADER Header;
};
// Aliases of a single type, so the compiler treats them as identical and overloads cannot tell
// them apart; the OpCode byte does that. VERSION is left out because it already has its own struct
// above.
typedef EFI_IFR_OPERATOR EFI_IFR_AND, EFI_IFR_OR, EFI_IFR_NOT, EFI_IFR_EQUAL, EFI_IFR_NOT_EQUAL,
    EFI_IFR_GREATER_THAN, EFI_IFR_GREATER_EQUAL, EFI_IFR_LESS_THAN, EFI_IFR_LESS_EQUAL,
    EFI_IFR_BITWISE_AND, EFI_IFR_BITWISE_OR, EFI_IFR_BITWISE_NOT, EFI_IFR_SHIFT_LEFT,
    EFI_IFR_SHIFT_RIGHT, EFI_IFR_ADD, EFI_IFR_SUBTRACT, EFI_IFR_MULTIPLY, EFI_IFR_DIVIDE,
    EFI_IFR_MODULO, EFI_IFR_TRUE, EFI_IFR_FALSE, EFI_IFR_ZERO, EFI_IFR_ONE, EFI_IFR_ONES,
    EFI_IFR_UNDEFINED, EFI_IFR_LENGTH, EFI_IFR_DUP, EFI_IFR_TO_UINT, EFI_IFR_TO_BOOLEAN,
    EFI_IFR_TO_LOWER, EFI_IFR_TO_UPPER, EFI_IFR_MID, EFI_IFR_TOKEN, EFI_IFR_CONDITIONAL,
    EFI_IFR_CATENATE, EFI_IFR_MAP, EFI_IFR_MATCH;

#pragma pack(pop)

// ---- GUID opcode extensions used by setup form sets (class, subclass, label, banner, timeout) ----
inline constexpr EFI_GUID EFI_IFR_TIANO_GUID = {
    0x0f0b1735, 0x87a0, 0x4193, {0xb2, 0x66, 0x53, 0x8c, 0x38, 0xaf, 0x48, 0xce}};

// These values go in the byte after the GUID, at offset 18, and have meaning only when that GUID
// is EFI_IFR_TIANO_GUID.
inline constexpr UINT8 EFI_IFR_EXTEND_OP_LABEL = 0x00;
inline constexpr UINT8 EFI_IFR_EXTEND_OP_BANNER = 0x01;
inline constexpr UINT8 EFI_IFR_EXTEND_OP_TIMEOUT = 0x02;
inline constexpr UINT8 EFI_IFR_EXTEND_OP_CLASS = 0x03;
inline constexpr UINT8 EFI_IFR_EXTEND_OP_SUBCLASS = 0x04;

#pragma pack(push, 1)
// Label, timeout, class and subclass are all 21 bytes (2 + 16 + 1 + 2), so length cannot
// distinguish them. Check OpCode, then Guid, then ExtendOpCode before reading the last field.
struct EFI_IFR_GUID_LABEL {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;
  UINT16 Number;
};
static_assert(sizeof(EFI_IFR_GUID_LABEL) == 21);

// Three bytes longer than its siblings: after ExtendOpCode come 2 + 2 + 1 bytes, for a total of
// 24.
struct EFI_IFR_GUID_BANNER {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;
  EFI_STRING_ID Title;
  UINT16 LineNumber;
  UINT8 Alignment;
};
static_assert(sizeof(EFI_IFR_GUID_BANNER) == 24);

struct EFI_IFR_GUID_TIMEOUT {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;
  UINT16 TimeOut;
};
static_assert(sizeof(EFI_IFR_GUID_TIMEOUT) == 21);

struct EFI_IFR_GUID_CLASS {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;
  UINT16 Class;
};
static_assert(sizeof(EFI_IFR_GUID_CLASS) == 21);

struct EFI_IFR_GUID_SUBCLASS {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  UINT8 ExtendOpCode;
  UINT16 SubClass;
};
static_assert(sizeof(EFI_IFR_GUID_SUBCLASS) == 21);
#pragma pack(pop)

// Byte size of a value of an IFR type as ONE_OF_OPTION and DEFAULT store it; 0 for BUFFER
// (its size follows from the opcode length) and for types without a fixed size.
constexpr UINTN IfrTypeValueSize(UINT8 type) {
  // The composite types take their sizes from the packed structs, giving 3 for a time, 4 for a
  // date and 22 for a reference. ACTION, OTHER, UNDEFINED and unknown codes share the default with
  // BUFFER, so a caller must treat 0 as "no fixed size" and not as an empty value.
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8: return 1;
    case EFI_IFR_TYPE_NUM_SIZE_16: return 2;
    case EFI_IFR_TYPE_NUM_SIZE_32: return 4;
    case EFI_IFR_TYPE_NUM_SIZE_64: return 8;
    case EFI_IFR_TYPE_BOOLEAN: return 1;
    case EFI_IFR_TYPE_TIME: return sizeof(EFI_HII_TIME);
    case EFI_IFR_TYPE_DATE: return sizeof(EFI_HII_DATE);
    case EFI_IFR_TYPE_STRING: return sizeof(EFI_STRING_ID);
    case EFI_IFR_TYPE_REF: return sizeof(EFI_HII_REF);
    default: return 0;
  }
}
