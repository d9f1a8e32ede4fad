/*
 * Finds variables by name and GUID in a packed store of NVAR records and returns their newest
 * data, without changing the store. InitNvarStore must run first, since the other functions rely
 * on the bounds and first record it sets. A lookup then steps from record to record by size,
 * compares names and GUIDs, and follows the links of the match to its latest version. The pointers
 * handed out lie inside the store's buffer, so the buffer must outlive them.
 */
#include "engine/cache/NvarStore.h"

#include <cstring>

namespace vexo {
namespace {

// The four letters as a little-endian number: the bytes 4E 56 41 52 in the store read as this
// value.
constexpr UINT32 kNvarSignature = 0x5241564E;
constexpr UINT16 kErasedSize = 0xFFFF;
// A chain of newer versions cannot be longer than the store has records.
constexpr UINTN kMaxChain = 0x10000;

// Copied rather than cast, because records follow each other at arbitrary byte addresses and may
// not be aligned.
NvarRecordHead HeadOf(const UINT8 *Record) {
  NvarRecordHead head;
  std::memcpy(&head, Record, sizeof(head));
  return head;
}

// The link is a 24-bit little-endian distance from the record's own start: bytes 34 12 00 give
// 0x1234.
UINT32 NextOf(const NvarRecordHead &Head) {
  return (UINT32)Head.Next[0] | (UINT32)Head.Next[1] << 8 | (UINT32)Head.Next[2] << 16;
}

bool HeadFits(const UINT8 *Record, const NvarStore *Store) {
  return Record != nullptr && Store->Base != nullptr && Record >= Store->Base && Record < Store->End &&
         (UINTN)(Store->End - Record) >= kNvarHeaderSize;
}

// A record needs at least one byte after its header; this also lets a matcher read byte 10 without
// a further check.
bool SizeUsable(UINT16 Size) { return Size != kErasedSize && Size > kNvarHeaderSize; }

// The extended header's size (0 without one); false when it does not fit the record.
bool ExtendedHeaderSize(const UINT8 *Record, const NvarRecordHead &Head, UINTN *Size) {
  *Size = 0;
  if ((Head.Flags & kNvarExtHeader) == 0) return true;
  // The last two bytes of the record hold the extended header's size. The size must be at least 3,
  // for an attribute byte and these two bytes, and must leave the plain header alone: a 40-byte
  // record allows at most 30. Head.Size must already have passed SizeUsable.
  UINT16 ext;
  std::memcpy(&ext, Record + Head.Size - 2, 2);
  if (ext < 3 || ext > Head.Size - kNvarHeaderSize) return false;
  *Size = ext;
  return true;
}

// Data-only records are newer versions reached through a link, not variables of their own, so the
// walk does not list them.
bool IsVariableRecord(const UINT8 *Record) {
  const UINT8 flags = HeadOf(Record).Flags;
  return (flags & kNvarValid) != 0 && (flags & kNvarDataOnly) == 0;
}

}  // namespace

// TRUE means well formed, not live: a record with its valid bit clear can pass, and callers test
// the flags themselves.
BOOLEAN IsValidNvarRecord(const UINT8 *Record, const NvarStore *Store) {
  if (Store == nullptr || !HeadFits(Record, Store)) return FALSE;
  const NvarRecordHead head = HeadOf(Record);
  if (head.Signature != kNvarSignature || head.Flags == kNvarErased || !SizeUsable(head.Size)) return FALSE;
  if ((UINTN)(Store->End - Record) < head.Size) return FALSE;
  const UINT32 next = NextOf(head);
  // A link must land past this record and inside the store, so a chain only moves forward and
  // cannot loop.
  if (next != kNvarNoNext && (next < head.Size || (UINTN)(Store->End - Record) <= next)) return FALSE;
  UINTN ext = 0;
  if (!ExtendedHeaderSize(Record, head, &ext)) return FALSE;
  if (ext == 0 || (head.Flags & kNvarValid) == 0) return TRUE;
  const UINT8 attributes = Record[head.Size - ext];
  if ((attributes & 1) == 0) return TRUE;
  // The sum takes in the size bytes, the flags and everything from byte 10 on, leaving out the
  // signature and the link. It must come to zero modulo 256: a body adding up to 0xF0 passes when
  // size and flags add up to 0x10.
  UINT8 sum = (UINT8)(Record[4] + Record[5] + head.Flags);
  for (UINTN i = kNvarHeaderSize; i < head.Size; ++i) sum = (UINT8)(sum + Record[i]);
  return sum == 0 ? TRUE : FALSE;
}

VOID InitNvarStore(NvarStore *Store, UINTN StartOffset) {
  if (Store == nullptr) return;
  if (Store->Base == nullptr || StartOffset > Store->Size) {
    // With End equal to Base no record head fits, so every later lookup finds an empty store.
    Store->End = Store->First = Store->GuidTableEnd = Store->Base;
    return;
  }
  Store->End = Store->Base + Store->Size;
  Store->GuidTableEnd = Store->Size >= 16 ? Store->End - 16 : Store->Base;
  Store->First = Store->Base + StartOffset;
  // End and First must be set before this search, which reads both. First then moves to the
  // variable found; when none is found and First is no valid record either, the store is closed at
  // First.
  const UINT8 *found = FirstNvarVariable(Store);
  if (found == Store->First) return;
  if (found != nullptr) Store->First = found;
  else if (!IsValidNvarRecord(Store->First, Store)) Store->End = Store->First;
}

const UINT8 *FirstNvarVariable(const NvarStore *Store) {
  if (Store == nullptr) return nullptr;
  const UINT8 *first = Store->First;
  // The first record needs its own test, because NextNvarVariable steps past a valid record before
  // it looks.
  if (IsValidNvarRecord(first, Store) && IsVariableRecord(first)) return first;
  return NextNvarVariable(first, Store);
}

const UINT8 *NextNvarVariable(const UINT8 *Record, const NvarStore *Store) {
  if (Store == nullptr) return nullptr;
  const UINT8 *at = Record;
  while (HeadFits(at, Store)) {
    if (IsValidNvarRecord(at, Store)) {
      at += HeadOf(at).Size;
      if (at >= Store->End) return nullptr;
    }
    // Scan forward by each record's size until a valid one is found.
    while (HeadFits(at, Store) && !IsValidNvarRecord(at, Store)) {
      const UINT16 size = HeadOf(at).Size;
      // A malformed record is skipped only while its size can be believed. Erased space, a size of
      // 10 or less, or one running past the end stops the walk, so each step advances.
      if (!SizeUsable(size) || (UINTN)(Store->End - at) < size) return nullptr;
      at += size;
    }
    if (!HeadFits(at, Store)) return nullptr;
    if (IsVariableRecord(at)) return at;
  }
  return nullptr;
}

BOOLEAN MatchNvarVariable(const UINT8 *Record, const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength,
                          const NvarStore *Store) {
  if (Name == nullptr || Guid == nullptr || !IsValidNvarRecord(Record, Store)) return FALSE;
  const NvarRecordHead head = HeadOf(Record);
  if ((head.Flags & kNvarDataOnly) != 0) return FALSE;
  const UINT8 *recordEnd = Record + head.Size;
  EFI_GUID guid;
  UINTN nameAt;
  if ((head.Flags & kNvarGuidInline) != 0) {
    if (head.Size < 26) return FALSE;
    std::memcpy(&guid, Record + 10, sizeof(guid));
    nameAt = 26;
  } else {
    const UINTN index = Record[10];
    // GUIDs are counted backwards from the end of the store: index 0 lies 16 bytes before End,
    // index 2 lies 48 before it.
    const UINTN back = 16 * (index + 1);
    if (back > Store->Size) return FALSE;
    std::memcpy(&guid, Store->End - back, sizeof(guid));
    nameAt = 11;
  }
  const bool ascii = (head.Flags & kNvarAsciiName) != 0;
  const UINTN unit = ascii ? 1 : 2;
  const UINT8 *p = Record + nameAt;
  UINTN i = 0;
  for (;; ++i, p += unit) {
    // The record's end bounds the stored name. Name is not read past its terminator, since a zero
    // there either differs from the stored character or ends the match.
    if ((UINTN)(recordEnd - p) < unit) return FALSE;
    UINT16 stored = ascii ? *p : (UINT16)(p[0] | p[1] << 8);
    if (stored != Name[i]) return FALSE;
    if (stored == 0) break;
  }
  if (std::memcmp(&guid, Guid, sizeof(guid)) != 0) return FALSE;
  // The length is in bytes and includes the terminator: "Boot" gives 5 in ASCII and 10 in 16-bit
  // form. GetNvarData needs it to find where the data starts.
  if (NameLength) *NameLength = (i + 1) * unit;
  return TRUE;
}

const UINT8 *FindNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINTN *NameLength, const NvarStore *Store) {
  for (const UINT8 *r = FirstNvarVariable(Store); r != nullptr; r = NextNvarVariable(r, Store)) {
    if (MatchNvarVariable(r, Name, Guid, NameLength, Store)) return r;
  }
  return nullptr;
}

const UINT8 *GetNvarData(const UINT8 *Record, UINTN NameLength, UINTN *DataSize, const NvarStore *Store) {
  if (DataSize) *DataSize = 0;
  if (!IsValidNvarRecord(Record, Store)) return nullptr;
  const UINT8 *newest = Record;
  for (UINTN hops = 0; hops < kMaxChain; ++hops) {
    const UINT32 next = NextOf(HeadOf(newest));
    if (next == kNvarNoNext) break;
    const UINT8 *candidate = newest + next;
    // A broken link ends the chain, and the last good version is used.
    if (!IsValidNvarRecord(candidate, Store)) break;
    newest = candidate;
  }
  const NvarRecordHead head = HeadOf(newest);
  UINTN dataAt;
  if ((head.Flags & kNvarDataOnly) != 0) dataAt = kNvarHeaderSize;
  else dataAt = ((head.Flags & kNvarGuidInline) != 0 ? 26 : 11) + NameLength;
  UINTN ext = 0;
  if (!ExtendedHeaderSize(newest, head, &ext) || dataAt + ext > head.Size) return nullptr;
  if (DataSize) *DataSize = head.Size - dataAt - ext;
  return newest + dataAt;
}

EFI_STATUS GetNvarVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *, UINTN *Size, VOID *Buffer,
                           const NvarStore *Store) {
  if (Name == nullptr || Guid == nullptr || Size == nullptr || (Buffer == nullptr && *Size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  UINTN nameLength = 0;
  const UINT8 *record = FindNvarVariable(Name, Guid, &nameLength, Store);
  if (record == nullptr) return EFI_NOT_FOUND;
  UINTN dataSize = 0;
  const UINT8 *data = GetNvarData(record, nameLength, &dataSize, Store);
  if (data == nullptr) return EFI_NOT_FOUND;
  const UINTN asked = *Size;
  *Size = dataSize;
  if (asked < dataSize) return EFI_BUFFER_TOO_SMALL;
  if (dataSize > 0) std::memcpy(Buffer, data, dataSize);
  return EFI_SUCCESS;
}

}  // namespace vexo
