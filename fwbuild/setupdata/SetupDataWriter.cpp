/*
 * Writes the setup data blob: a header of offsets followed by the title, pages, control records,
 * variables and form set lists. Input can be put together by hand with AppendControl and
 * AppendPage, or derived from IFR form packages by BuildSetupDataFromForms; WriteSetupData then
 * lays out either kind. Offsets have different origins: pages count from the header, a page's
 * controls from the start of the control data, and list records from their own list. Controls must
 * be appended before the pages that refer to them, because AppendControl returns the offset a page
 * stores.
 */
#include "fwbuild/setupdata/SetupDataWriter.h"

#include <uefi/Ifr.h>

#include <cstring>
#include <set>

#include "engine/forms/FormTablesForTools.h"

namespace vexo::fwbuild {
namespace {

// Overwrites bytes in place without growing the vector, so the room must already exist.
template <class T>
void Put(std::vector<UINT8> &Out, UINTN At, const T &Value) {
  std::memcpy(Out.data() + At, &Value, sizeof(T));
}

template <class T>
void Append(std::vector<UINT8> &Out, const T &Value) {
  const UINT8 *p = (const UINT8 *)&Value;
  Out.insert(Out.end(), p, p + sizeof(T));
}

// Copies up to Max bytes of Source (nothing for an empty one).
void CopyInto(UINT8 *Dest, const std::vector<UINT8> &Source, UINTN Max) {
  const UINTN n = std::min(Max, Source.size());
  if (n > 0) std::memcpy(Dest, Source.data(), n);
}

// Pads with zeros up to the next multiple of To.
void Align(std::vector<UINT8> &Out, UINTN To) { Out.resize((Out.size() + To - 1) / To * To, 0); }

// count + offsets (from the list start) + records.
template <class Record>
std::vector<UINT8> RecordList(const std::vector<Record> &Records) {
  std::vector<UINT8> list(4 + 4 * Records.size());
  Put(list, 0, (UINT32)Records.size());
  for (UINTN i = 0; i < Records.size(); ++i) {
    // The offset is taken before the record is appended. Two 12-byte records give a 12-byte prefix
    // (count and two offsets), offsets 12 and 24, and 36 bytes in total.
    Put(list, 4 + 4 * i, (UINT32)list.size());
    Append(list, Records[i]);
  }
  return list;
}

}  // namespace

// Appends one control record and returns its offset in ControlData. The value widths and the store
// count in Head are overwritten to match what is written.
UINT32 AppendControl(SetupDataInput &Input, const SetupControl &Head, const std::vector<UINT8> &Manufacturing,
                     const std::vector<UINT8> &Standard,
                     const std::vector<std::pair<UINT16, std::vector<UINT8>>> &DefaultStores) {
  SetupControl head = Head;
  head.StoredValueWidth = head.ValueWidth;
  head.DefaultStoreCount = (UINT8)DefaultStores.size();
  const UINTN w = head.ValueWidth;
  // The record starts zeroed, so a value shorter than the width is padded with zeros, and CopyInto
  // cuts a longer one.
  std::vector<UINT8> record(ControlRecordSize(w, DefaultStores.size()), 0);
  std::memcpy(record.data(), &head, sizeof(head));
  CopyInto(record.data() + sizeof(head), Manufacturing, w);
  CopyInto(record.data() + sizeof(head) + w, Standard, w);
  for (UINTN i = 0; i < DefaultStores.size(); ++i) {
    // Default stores follow the two fixed values, each an id of 2 bytes and a value of w. With w =
    // 2 the first lies 4 bytes after the head and the second 8.
    const UINTN at = sizeof(head) + 2 * w + i * (w + 2);
    Put(record, at, DefaultStores[i].first);
    CopyInto(record.data() + at + 2, DefaultStores[i].second, w);
  }
  // Aligning before the offset is taken keeps the record on an 8-byte boundary. WriteSetupData
  // aligns the control data as a whole to 8, so this also holds within the blob.
  Align(Input.ControlData, 8);
  const UINT32 offset = (UINT32)Input.ControlData.size();
  Input.ControlData.insert(Input.ControlData.end(), record.begin(), record.end());
  return offset;
}

// Head is taken by value so that its count can be set from the list, whatever the caller left
// there.
VOID AppendPage(SetupDataInput &Input, SetupPage Head, const std::vector<UINT32> &ControlOffsets) {
  Head.ControlCount = (UINT32)ControlOffsets.size();
  std::vector<UINT8> page;
  Append(page, Head);
  for (UINT32 offset : ControlOffsets) Append(page, offset);
  Input.Pages.push_back(std::move(page));
}

std::vector<UINT8> WriteSetupData(const SetupDataInput &Input) {
  // Space for the header is reserved now and filled at the very end, once the offsets are known.
  std::vector<UINT8> blob(sizeof(SetupDataHeader), 0);
  SetupDataHeader header{};
  header.RootFormSetGuid = Input.RootFormSetGuid;

  header.TitleRecordOffset = (UINT32)blob.size();
  TitleRecord title{};
  for (UINTN i = 0; i < 3; ++i) title.TitleStringIds[i] = Input.TitleStringIds[i];
  Append(blob, title);

  // Page offsets count from the header start.
  header.PageListOffset = (UINT32)blob.size();
  const UINTN pageTable = blob.size();
  // The table gets its full size before any page is added, so its slots can be filled as the pages
  // land.
  blob.resize(blob.size() + 4 + 4 * Input.Pages.size(), 0);
  Put(blob, pageTable, (UINT32)Input.Pages.size());
  for (UINTN i = 0; i < Input.Pages.size(); ++i) {
    // Alignment comes before the offset is recorded; the other way round, the slot would point at
    // padding.
    Align(blob, 4);
    Put(blob, pageTable + 4 + 4 * i, (UINT32)blob.size());
    blob.insert(blob.end(), Input.Pages[i].begin(), Input.Pages[i].end());
  }

  Align(blob, 8);
  header.ControlDataOffset = (UINT32)blob.size();
  blob.insert(blob.end(), Input.ControlData.begin(), Input.ControlData.end());

  Align(blob, 4);
  header.VariableListOffset = (UINT32)blob.size();
  const std::vector<UINT8> variables = RecordList(Input.Variables);
  blob.insert(blob.end(), variables.begin(), variables.end());

  header.FormPackageSizeTableOffset = (UINT32)blob.size();
  // Only the low 24 bits are kept, the width of the length in an HII package header. The table has
  // no count of its own.
  for (UINT32 length : Input.FormPackageSizes) Append(blob, FormPackageSizeEntry{length & 0x00FFFFFF, 0});

  header.ActionVariableListOffset = (UINT32)blob.size();
  const std::vector<UINT8> actions = RecordList(Input.ActionVariables);
  blob.insert(blob.end(), actions.begin(), actions.end());

  header.FormSetListOffset = (UINT32)blob.size();
  const std::vector<UINT8> formSets = RecordList(Input.FormSets);
  blob.insert(blob.end(), formSets.begin(), formSets.end());

  Put(blob, 0, header);
  return blob;
}

std::vector<UINT8> WriteSetupDataSectionData(const SetupDataInput &Input) {
  std::vector<UINT8> data;
  // The GUID precedes the blob, whose offsets do not count it, so a reader has to step over it
  // first.
  Append(data, kSetupDataSectionGuid);
  const std::vector<UINT8> blob = WriteSetupData(Input);
  data.insert(data.end(), blob.begin(), blob.end());
  return data;
}

namespace {

bool FormSetGuidOf(const std::vector<UINT8> &Package, EFI_GUID *Guid) {
  // Both the package and the opcode must be long enough for a form set before the GUID is read. It
  // lies after the 4-byte package header and the 2-byte opcode header.
  if (Package.size() < 4 + sizeof(EFI_IFR_FORM_SET)) return false;
  const UINT8 *op = Package.data() + 4;
  if (IfrOpCode(op) != EFI_IFR_FORM_SET_OP || IfrOpLength(op) < sizeof(EFI_IFR_FORM_SET)) return false;
  std::memcpy(Guid, op + 2, sizeof(EFI_GUID));
  return true;
}

}  // namespace

// Parses the packages and rewrites the resulting tables so that nothing in them depends on memory
// addresses. Input is cleared first, so after a failure it does not hold the caller's earlier
// contents.
EFI_STATUS BuildSetupDataFromForms(const std::vector<std::vector<UINT8>> &FormPackages,
                                   const EFI_GUID &RootFormSetGuid, SetupDataInput *Input) {
  *Input = {};
  Input->RootFormSetGuid = RootFormSetGuid;
  std::vector<EFI_GUID> guids(FormPackages.size());
  for (UINTN i = 0; i < FormPackages.size(); ++i) {
    if (!FormSetGuidOf(FormPackages[i], &guids[i])) return EFI_INVALID_PARAMETER;
  }
  const TableBuilders *tables = nullptr;
  EFI_STATUS status = ParseFormPackagesForTools(FormPackages, guids, RootFormSetGuid, &tables);
  if (EFI_ERROR(status)) return status;

  // Control data in stored form: pointers become offsets, handles are left to the merge.
  const TableBuilders &b = *tables;
  Input->ControlData = b.Controls;
  std::set<UINT32> converted;
  auto convert = [&](UINT32 offset) {
    // Several pages may refer to one record, and subtracting the base twice would corrupt it, so
    // each offset is converted once. Records that do not fit in the data are left alone.
    if (!converted.insert(offset).second || offset + sizeof(SetupControl) > Input->ControlData.size()) return;
    SetupControl head;
    std::memcpy(&head, Input->ControlData.data() + offset, sizeof(head));
    // A control without a question finds its package through its condition chain instead.
    const UINT8 *base = head.QuestionOpcode ? ParsedPackageBaseOf(head.QuestionOpcode) : ParsedPackageBaseOf(head.ConditionChain);
    const UINT64 question = head.QuestionOpcode;
    head.HiiHandle = 0;
    head.QuestionOpcode = question && base ? question - (UINT64)(UINTN)base : 0;
    if (head.ConditionChain != 0) {
      const UINT64 from = question ? question : (UINT64)(UINTN)base;
      // The chain is stored relative to the question, or to the package when there is none. With a
      // question at 0x200 and its chain at 0x1C0, the result is -0x40, wrapped; without the
      // question it is 0x1C0.
      head.ConditionChain = head.ConditionChain - from;  // may wrap: the chain lies before its question
    }
    std::memcpy(Input->ControlData.data() + offset, &head, sizeof(head));
  };

  std::vector<UINT32> rootOffsets = b.RootControls;
  UINT32 rootEntry = 0;
  for (UINT32 &offset : rootOffsets) {
    // Must precede the loop below, which replaces QuestionOpcode. Since the offset is now marked
    // as converted, a page sharing the record later does not undo that replacement.
    convert(offset);
  }
  // Root entries are bound by the merge through the offset of their REF in the root package.
  std::set<UINT32> rootRecords;
  for (UINT32 offset : b.RootControls) {
    if (offset == 0 && rootEntry > 0) continue;  // a blank entry before the eighth
    // The entry number advances only for distinct records. Offsets 0, 0x60, 0, 0x60, 0xC0 give
    // entry 0 to the record at 0, entry 1 to 0x60 and entry 2 to 0xC0; the second 0 and the second
    // 0x60 are passed over.
    if (!rootRecords.insert(offset).second) continue;
    SetupControl head;
    std::memcpy(&head, Input->ControlData.data() + offset, sizeof(head));
    head.QuestionOpcode = RootEntryOpcodeOffset(rootEntry++);
    std::memcpy(Input->ControlData.data() + offset, &head, sizeof(head));
  }
  SetupPage root{};
  // The root page becomes the first page and keeps its full list, blanks and repeats included.
  AppendPage(*Input, root, rootOffsets);
  for (const std::vector<UINT8> &page : b.Pages) {
    SetupPage head;
    std::memcpy(&head, page.data(), sizeof(head));
    // Handles are valid only in the running system that issued them, so pages and variables store
    // zero.
    head.HiiHandle = 0;
    std::vector<UINT32> offsets(head.ControlCount);
    if (!offsets.empty()) std::memcpy(offsets.data(), page.data() + sizeof(head), 4 * offsets.size());
    for (UINT32 offset : offsets) convert(offset);
    AppendPage(*Input, head, offsets);
  }
  for (SetupVariable v : b.Variables) {
    v.HiiHandle = 0;
    Input->Variables.push_back(v);
  }
  Input->FormSets = b.FormSets;
  // Starts at 1, so the size at index k - 1 belongs to form set k. A form set without a matching
  // package gets 0, and if several packages share its GUID the last one counts.
  for (UINTN k = 1; k < b.FormSets.size(); ++k) {
    UINT32 length = 0;
    for (UINTN i = 0; i < FormPackages.size(); ++i) {
      if (guids[i] == b.FormSets[k].FormSetGuid) length = HiiPackageLength(FormPackages[i].data());
    }
    Input->FormPackageSizes.push_back(length);
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::fwbuild
