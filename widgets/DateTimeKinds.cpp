// The date box and the time box: their fields, texts and steps.
#include "widgets/DateTimeBox.h"

#include "widgets/DateTimeSteps.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// The number in at least Digits digits, between the given blanks, into Text (Chars with the
// terminator).
void WriteNumber(CHAR16 *Text, UINTN Chars, UINT32 Value, UINTN Digits, BOOLEAN Blanks) {
  // Ten digits are enough for a UINT32, whose largest value is 4294967295, so neither the digit
  // loop nor the padding can overrun the buffer.
  CHAR16 digits[12] = {};
  UINTN count = 0;
  do {
    // Digits come out lowest first and are copied in reverse below: 7 with Digits 2 is stored as
    // 7, 0 and written as 07.
    digits[count++] = (CHAR16)(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0 && count < 10);
  while (count < Digits && count < 10) digits[count++] = u'0';
  UINTN at = 0;
  // Each write leaves one place for the terminator, so a text that is too long is cut. Chars must
  // be at least 1, because the terminator is written in any case.
  if (Blanks && at + 1 < Chars) Text[at++] = u' ';
  while (count > 0 && at + 1 < Chars) Text[at++] = digits[--count];
  if (Blanks && at + 1 < Chars) Text[at++] = u' ';
  Text[at] = 0;
}

}  // namespace

RefPtr<CDateBox> CDateBox::Make(CView *parent) {
  CDateBox *box = new (std::nothrow) CDateBox();
  if (box == nullptr) return nullptr;
  box->Build(parent, 0xFFFFFFFF);
  return RefPtr<CDateBox>::Adopt(box);
}

void CDateBox::ReadFields(const EFI_TIME &value, UINT32 fields[3]) const {
  fields[kFieldDay] = value.Day;
  fields[kFieldMonth] = value.Month;
  fields[kFieldYear] = value.Year;
}

// Only the three date fields change, so the time of day already in the record is kept.
void CDateBox::WriteFields(EFI_TIME *value, const UINT32 fields[3]) const {
  value->Day = (UINT8)fields[kFieldDay];
  value->Month = (UINT8)fields[kFieldMonth];
  value->Year = (UINT16)fields[kFieldYear];
}

// The year 2024 reads "2024" without blanks, while day 5 reads " 05 " with a blank on both sides.
void CDateBox::FormatField(UINTN field, UINT32 value, CHAR16 *text, UINTN chars) const {
  if (field == kFieldYear) {
    WriteNumber(text, chars, value, 4, FALSE);
  } else {
    WriteNumber(text, chars, value, 2, TRUE);
  }
}

void CDateBox::StepField(UINT32 fields[3], UINTN field, BOOLEAN up) const { StepDateField(fields, field, up); }

RefPtr<CTimeBox> CTimeBox::Make(CView *parent) {
  CTimeBox *box = new (std::nothrow) CTimeBox();
  if (box == nullptr) return nullptr;
  box->Build(parent, 0xFF404040);
  return RefPtr<CTimeBox>::Adopt(box);
}

void CTimeBox::ReadFields(const EFI_TIME &value, UINT32 fields[3]) const {
  fields[kFieldHour] = value.Hour;
  fields[kFieldMinute] = value.Minute;
  fields[kFieldSecond] = value.Second;
}

void CTimeBox::WriteFields(EFI_TIME *value, const UINT32 fields[3]) const {
  value->Hour = (UINT8)fields[kFieldHour];
  value->Minute = (UINT8)fields[kFieldMinute];
  value->Second = (UINT8)fields[kFieldSecond];
}

void CTimeBox::FormatField(UINTN field, UINT32 value, CHAR16 *text, UINTN chars) const {
  // Hour and minute get blanks around them and the second gets none: 9:05:30 gives " 09 ", " 05 "
  // and "30".
  WriteNumber(text, chars, value, 2, field != kFieldSecond);
}

void CTimeBox::StepField(UINT32 fields[3], UINTN field, BOOLEAN up) const { StepTimeField(fields, field, up); }

}  // namespace vexo::widgets
