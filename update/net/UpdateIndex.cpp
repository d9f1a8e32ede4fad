// The update index parse: tags found by bounded search, values read to their line end.
#include "update/net/UpdateIndex.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/HttpSession.h"

namespace vexo {
namespace {

// The offset of Tag in [From, Size), or Size.
UINTN Find(const CHAR8 *Text, UINTN Size, UINTN From, const char *Tag) {
  const UINTN tagLength = strlen(Tag);
  for (UINTN i = From; i + tagLength <= Size; ++i) {
    if (memcmp(Text + i, Tag, tagLength) == 0) return i;
  }
  return Size;
}

// Gives Size when no line feed follows. Callers read that as an unfinished line and refuse it, so
// a value on a last line without '\n' is not taken.
UINTN LineEnd(const CHAR8 *Text, UINTN Size, UINTN From) {
  while (From < Size && Text[From] != '\n') ++From;
  return From;
}

UINTN SkipBlanks(const CHAR8 *Text, UINTN Size, UINTN From) {
  while (From < Size && (Text[From] == ' ' || Text[From] == '\t')) ++From;
  return From;
}

// The decimal number at the start of [From, End); FALSE without a digit.
BOOLEAN Number(const CHAR8 *Text, UINTN From, UINTN End, UINT64 *Value) {
  UINT64 value = 0;
  UINTN digits = 0;
  for (; From < End && Text[From] >= '0' && Text[From] <= '9'; ++From, ++digits) {
    // The bound is 1844674407370955160. Ten times that plus 9 is 18446744073709551609, which still
    // fits in 64 bits, so the step below can't wrap whatever the digit is.
    if (value > (~0ull - 9) / 10) return FALSE;
    value = value * 10 + (UINT64)(Text[From] - '0');
  }
  *Value = value;
  // The scan stops at the first character that is no digit, so "12\r" gives 12 and the CR of a CR
  // LF line does no harm.
  return digits != 0;
}

CHAR16 *Widen(const CHAR8 *Text, UINTN Length) {
  // The extra zeroed unit is the terminator. A Length of 0 therefore gives an empty string, and
  // null means only that the allocation failed.
  auto *wide = (CHAR16 *)AllocateZeroPool((Length + 1) * sizeof(CHAR16));
  if (wide == nullptr) return nullptr;
  // Going through UINT8 keeps a byte such as 0xE9 at 0x00E9. A signed CHAR8 would otherwise widen
  // to 0xFFE9.
  for (UINTN i = 0; i < Length; ++i) wide[i] = (CHAR16)(UINT8)Text[i];
  return wide;
}

}  // namespace

// For "\FW\A.CAP" and a CR, the last separator is at 3: Folder becomes "\FW" and Name "A.CAP".
// With "\A.CAP" the folder is an empty string, not null. On success the caller owns both blocks.
BOOLEAN SplitPathAtLastSeparator(const CHAR8 *Path, UINTN Length, CHAR8 Separator, CHAR16 **Folder, CHAR16 **Name) {
  UINTN last = Length;
  for (UINTN i = 0; i < Length; ++i) {
    if (Path[i] == Separator) last = i;
  }
  if (last == Length) return FALSE;
  UINTN nameEnd = Length;
  if (nameEnd > last + 1 && Path[nameEnd - 1] == '\r') --nameEnd;  // only the line's CR is dropped
  // Refuses a path that ends in its separator, also when only a CR came after it.
  if (nameEnd == last + 1) return FALSE;
  *Folder = Widen(Path, last);
  *Name = Widen(Path + last + 1, nameEnd - last - 1);
  // One failed allocation gives up both strings, so the caller never has to handle half a pair.
  if (*Folder == nullptr || *Name == nullptr) {
    FreeAndClear(Folder);
    FreeAndClear(Name);
    return FALSE;
  }
  return TRUE;
}

// Reads day, month and year in that order: "15/03/2024" gives Day 15, Month 3 and Year 24. Record
// is written only after all three numbers were read, so a FALSE leaves it as it was.
BOOLEAN ParseReleaseDate(const CHAR8 *Text, UINTN Size, UpdateIndexEntry *Record) {
  const UINTN start = SkipBlanks(Text, Size, 0);
  const UINTN end = LineEnd(Text, Size, start);
  if (end == Size) return FALSE;
  UINTN slash1 = start;
  while (slash1 < end && Text[slash1] != '/') ++slash1;
  UINTN slash2 = slash1 + 1;
  while (slash2 < end && Text[slash2] != '/') ++slash2;
  // Without a first slash, slash1 is end and slash2 is end + 1, hence >= and not ==.
  if (slash1 >= end || slash2 >= end) return FALSE;
  UINT64 day, month, year;
  if (!Number(Text, start, slash1, &day) || !Number(Text, slash1 + 1, slash2, &month) ||
      !Number(Text, slash2 + 1, end, &year)) {
    return FALSE;
  }
  Record->Day = (UINT8)day;
  Record->Month = (UINT8)month;
  // 2024 is stored as 24. A year before 2000 wraps within the byte: 1999 becomes 255.
  Record->Year = (UINT16)((year - 2000) & 0xFF);
  DebugPrint(kDebugInfo, u"Day=%d    ", (UINTN)Record->Day);
  DebugPrint(kDebugInfo, u"Month=%d    ", (UINTN)Record->Month);
  DebugPrint(kDebugInfo, u"Year=%d\n", (UINTN)Record->Year);
  return TRUE;
}

// The path starts at the first backslash, and at the first slash only when the line has no
// backslash. Whatever stands before that character, such as blanks, is dropped, while the
// separator itself stays at the head of the folder.
BOOLEAN GetPath(const CHAR8 *Text, UINTN Size, UpdateIndexEntry *Record) {
  const UINTN end = LineEnd(Text, Size, 0);
  if (end == Size) return FALSE;
  UINTN sep = 0;
  while (sep < end && Text[sep] != '\\') ++sep;
  if (sep == end) {
    sep = 0;
    while (sep < end && Text[sep] != '/') ++sep;
  }
  if (sep == end) {
    DebugPrint(kDebugError, u"GetPath: can't find symbol\n");
    return FALSE;
  }
  // The slice begins with the separator, so one is always found here. FALSE means an empty name or
  // no memory.
  if (!SplitPathAtLastSeparator(Text + sep, end - sep, Text[sep], &Record->ROMPath, &Record->Name)) return FALSE;
  DebugPrint(kDebugInfo, u"Rom path is %s\n", Record->ROMPath);
  DebugPrint(kDebugInfo, u"Rom name is %s\n", Record->Name);
  return TRUE;
}

VOID ReleaseIndexEntries(UpdateIndexEntry **Records) {
  if (Records == nullptr || *Records == nullptr) return;
  UpdateIndexEntry *records = *Records;
  for (UINTN i = 1; i < kUpdateIndexRecords; ++i) {
    // When a later record was the newest, entry 0 holds that record's pointers. They are dropped
    // from entry 0 before the record frees them, or the same block would be freed twice.
    if (records[0].Name == records[i].Name) records[0].Name = nullptr;
    if (records[0].ROMPath == records[i].ROMPath) records[0].ROMPath = nullptr;
    FreeAndClear(&records[i].Name);
    FreeAndClear(&records[i].ROMPath);
  }
  FreeAndClear(&records[0].Name);
  FreeAndClear(&records[0].ROMPath);
  FreeAndClear(Records);
}

// Returns EFI_SUCCESS even when no record could be read; only a failed array allocation is an
// error. The session and *Records receive the same array, which is one allocation to be released
// once.
EFI_STATUS AnalyzeIdx(HttpSession *Session, const CHAR8 *Text, UINTN Size, UpdateIndexEntry **Records) {
  DebugPrint(kDebugInfo, u"==============================\n");
  DebugPrint(kDebugInfo, u"AnalyzeIdx\n");
  DebugPrint(kDebugInfo, u"==============================\n");
  auto *records = (UpdateIndexEntry *)AllocateZeroPool(sizeof(UpdateIndexEntry) * kUpdateIndexRecords);
  if (records == nullptr) return EFI_OUT_OF_RESOURCES;
  // Stays only if no record is completed, since the first one overwrites the whole entry.
  records[0].Version = kUpdateIndexNoVersion;
  DebugPrint(kDebugInfo, u"(**Dataptr).Version :%04d\n", records[0].Version);
  // With Size 0 the first Find returns 0, which equals Size, so the loop ends before Text is read.
  if (Text == nullptr) Size = 0;
  UINTN pos = 0, count = 0;
  for (; count < kUpdateIndexRecords; ++count) {
    // Fields gather in a local record, so one that breaks off halfway never reaches the array. The
    // strings come last, in GetPath, so an earlier break has nothing to free.
    UpdateIndexEntry record = {};
    const UINTN version = Find(Text, Size, pos, "<version>");
    if (version == Size) {
      DebugPrint(kDebugInfo, u"can't find <version>\n");
      break;
    }
    const UINTN value = SkipBlanks(Text, Size, version + 9);
    const UINTN end = LineEnd(Text, Size, value);
    if (end == Size || !Number(Text, value, end, &record.Version)) break;
    DebugPrint(kDebugInfo, u"Version=%04d\n", record.Version);
    // Each tag is looked for from the one before it, so a record's lines must come as version,
    // date, path.
    const UINTN date = Find(Text, Size, version, "<release-date>");
    if (date == Size) {
      DebugPrint(kDebugInfo, u"can't find <release-date>\n");
      break;
    }
    if (!ParseReleaseDate(Text + date + 14, Size - date - 14, &record)) break;
    const UINTN path = Find(Text, Size, date, "<path>");
    if (path == Size) {
      DebugPrint(kDebugInfo, u"can't find <path>\n");
      break;
    }
    if (!GetPath(Text + path + 6, Size - path - 6, &record)) break;
    pos = path + 6;
    records[count] = record;
    if (count == 0) continue;
    // Only a higher version replaces entry 0, so of two equal ones the earlier stays. Versions
    // 100, 300, 200 leave 300, 300, 200 in the array: the first record's own data is given up, but
    // it still counts.
    if (record.Version > records[0].Version) {
      // Entry 0's own strings are the first record's; they go once nothing else holds them.
      bool shared = false;
      // Comparing Name is enough, because Name and ROMPath are always taken over together.
      for (UINTN k = 1; k < count; ++k) shared = shared || records[k].Name == records[0].Name;
      if (!shared) {
        FreeAndClear(&records[0].Name);
        FreeAndClear(&records[0].ROMPath);
      }
      records[0].Version = record.Version;
      records[0].Name = record.Name;
      records[0].ROMPath = record.ROMPath;
      records[0].Year = record.Year;
      records[0].Month = record.Month;
      records[0].Day = record.Day;
      DebugPrint(kDebugInfo, u"Now version is :%04d\n", record.Version);
    }
  }
  if (Session != nullptr) {
    if (Session->IdexDataptr != records) ReleaseIndexEntries(&Session->IdexDataptr);
    Session->IdexDataptr = records;
    Session->IndexRecordCount = (UINT8)count;
  }
  if (Records != nullptr) *Records = records;
  return EFI_SUCCESS;
}

}  // namespace vexo
