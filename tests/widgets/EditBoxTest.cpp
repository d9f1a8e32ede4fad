// The entry field: steps at the ends of a byte field, typed entries against the range and the
// step, hexadecimal and signed fields, auto-commit, strings with plus and minus, the maximum
// length, Backspace, and passwords: only masks shown, the owner's say over each character and
// every buffer wiped before it is freed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "OptionListFixtures.h"
#include "WidgetWorld.h"
#include "engine/text/EngineAction.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/ValueRecord.h"
#include "widgets/EditBox.h"
#include "widgets/WidgetKinds.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::widgets;
using namespace vexo::test;

namespace {

class EditBoxes : public WidgetWorld {
 protected:
  CEditBox *MakeBox(UINT32 kind, VOID *record, std::initializer_list<StyleRow> rows = {}) {
    RefPtr<CSetupItem> made = MakeWidgetOfKind(1006, ContentView());
    EXPECT_TRUE(made);
    auto *box = static_cast<CEditBox *>(made.Get());
    box->SetEngineHandle(&descriptor_);
    box->SetCallback(Record);
    std::vector<StyleRow> all = {P(301, 100), P(302, 100), P(303, 200), P(304, 32)};
    all.insert(all.end(), rows.begin(), rows.end());
    box->ApplyProperties(Props(all));
    box->SetDisplayFormat(*static_cast<UINT32 *>(record));
    box->SetValue(record);
    box->SetValueKind(kind);
    box->SetFocusable(TRUE);
    box->SetState(kItemNormal);
    return box;
  }
  static VOID *Number(UINT64 value) { return OptionIndex(value); }
  static VOID *Text(const char16_t *text) {
    const UINTN bytes = (StrLen16(text) + 1) * sizeof(CHAR16);
    VOID *copy = AllocateZeroPool(bytes);
    std::memcpy(copy, text, bytes);
    return copy;
  }
  // A key as the GUI manager hands it on: the action with its character.
  BOOLEAN Press(CEditBox *box, EngineAction action, CHAR16 character = 0) {
    Manager()->Key.UnicodeChar = character;
    Manager()->Key.ScanCode = 0;
    return box->GetView()->OnKey((UINT32)action);
  }
  void TypeText(CEditBox *box, const char16_t *text) {
    for (; *text != 0; ++text) {
      const EngineAction action = *text >= u'0' && *text <= u'9' ? EngineAction::Digit : EngineAction::Letter;
      Press(box, action, *text);
    }
  }
  // The owner: events with the 64-bit value, the text, the character (which a table may
  // replace) and the step-key flags at the moment of the event.
  struct Heard {
    UINT32 code;
    UINT64 number;
    std::string text;
    UINT64 stepFlags;
  };
  static std::vector<Heard> &heard() {
    static std::vector<Heard> list;
    return list;
  }
  static std::map<CHAR16, CHAR16> &replacements() {
    static std::map<CHAR16, CHAR16> table;
    return table;
  }
  static VOID Record(NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
    Heard h{record[0], 0, "", gToolkit.EditStepKeyFlags};
    if (record[0] == 9 && detail != nullptr) {
      if (current_ != nullptr && current_->numeric_) {
        std::memcpy(&h.number, detail, sizeof(h.number));
      } else {
        h.text = Utf16ToUtf8(static_cast<const CHAR16 *>(detail));
      }
    } else if (record[0] != 31 && detail != nullptr) {
      auto *character = static_cast<CHAR16 *>(detail);
      h.number = *character;
      auto it = replacements().find(*character);
      if (it != replacements().end()) *character = it->second;
    }
    heard().push_back(h);
  }
  void SetUp() override {
    WidgetWorld::SetUp();
    heard().clear();
    replacements().clear();
    current_ = this;
  }
  void TearDown() override {
    current_ = nullptr;
    WidgetWorld::TearDown();
  }
  std::vector<UINT32> Codes() const {
    std::vector<UINT32> codes;
    for (const Heard &h : heard()) codes.push_back(h.code);
    return codes;
  }
  static inline EditBoxes *current_ = nullptr;
  BOOLEAN numeric_ = TRUE;
};

TEST_F(EditBoxes, StepsStopAtTheEndsOfAByteField) {
  CEditBox *box = MakeBox(101, MakeNumericRecord(DisplayFormat::Unsigned8, 0, 255, 1, 16), {P(355, 1)});
  box->SetData(Number(0), 1);
  EXPECT_EQ(box->GetMaximumLength(), 3);
  EXPECT_FALSE(Press(box, EngineAction::Decrease));  // offered to the ancestors too
  EXPECT_EQ(Utf16ToUtf8(box->GetReferenceText()), "0");
  box->SetData(Number(255), 1);
  Press(box, EngineAction::Increase);
  EXPECT_EQ(Utf16ToUtf8(box->GetReferenceText()), "255");
  box->SetData(Number(254), 1);
  Press(box, EngineAction::Increase);  // auto-commit: the step is committed at once
  EXPECT_EQ(Utf16ToUtf8(box->GetShownText()), "255");
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard().back().code, 9u);
  EXPECT_EQ(heard().back().number, 255u);
}

TEST_F(EditBoxes, TypedEntriesAreCheckedAgainstTheRangeAndAlignedToTheStep) {
  CEditBox *box = MakeBox(101, MakeNumericRecord(DisplayFormat::Unsigned8, 10, 100, 5, 16));
  box->SetData(Number(20), 1);
  EXPECT_EQ(box->GetMinimumLength(), 2);
  // Without auto-commit the digits append to "20" until the maximum length.
  TypeText(box, u"37");
  EXPECT_EQ(Utf16ToUtf8(box->GetEditText()), "203");
  for (int i = 0; i < 3; ++i) Press(box, EngineAction::DeleteBack);
  EXPECT_FALSE(Press(box, EngineAction::DeleteBack));  // nothing left to delete
  TypeText(box, u"37");
  EXPECT_TRUE(Press(box, EngineAction::Enter));
  EXPECT_EQ(Utf16ToUtf8(box->GetShownText()), "35");  // 37 lowered onto 10 + 5k
  ASSERT_EQ(heard().back().code, 9u);
  EXPECT_EQ(heard().back().number, 35u);
  EXPECT_EQ(Utf16ToUtf8(box->GetReferenceText()), "35");

  // One digit is shorter than the minimum: rejected, the old text back, no event 9.
  heard().clear();
  Press(box, EngineAction::DeleteBack);
  Press(box, EngineAction::DeleteBack);
  TypeText(box, u"9");
  EXPECT_TRUE(Press(box, EngineAction::Enter));
  EXPECT_EQ(Utf16ToUtf8(box->GetEditText()), "35");
  EXPECT_EQ(Codes(), (std::vector<UINT32>{31, 31}));
}

TEST_F(EditBoxes, HexadecimalSignedAndAutoCommitFields) {
  CEditBox *hex = MakeBox(102, MakeNumericRecord(DisplayFormat::Unsigned16, 0, 0xFFFF, 1, 32), {P(355, 1)});
  hex->SetData(Number(0x12), 2);
  EXPECT_EQ(hex->GetMaximumLength(), 4);
  TypeText(hex, u"aFGz");  // the first key replaces the old text
  EXPECT_EQ(Utf16ToUtf8(hex->GetShownText()), "AF");
  EXPECT_EQ(Codes(), (std::vector<UINT32>{31, 31, 31, 31}));
  hex->GetView()->OnFocusLost();  // leaving a modified field commits it
  ASSERT_EQ(heard().back().code, 9u);
  EXPECT_EQ(heard().back().number, 0xAFu);

  heard().clear();
  CEditBox *decimal = MakeBox(101, MakeNumericRecord(DisplayFormat::Unsigned8, 0, 255, 1, 16), {P(355, 1)});
  decimal->SetData(Number(7), 1);
  TypeText(decimal, u"x");
  EXPECT_EQ(Codes(), (std::vector<UINT32>{31}));  // ignored, and still reported
  EXPECT_EQ(decimal->GetLength(), 0);

  // A negative minimum asks no length: a single typed digit is in range.
  heard().clear();
  CEditBox *offset = MakeBox(110, MakeNumericRecord(DisplayFormat::Signed8, (UINT64)-10, 10, 1, 0), {P(355, 1)});
  offset->SetData(Number((UINT8)-3), 1);
  EXPECT_EQ(Utf16ToUtf8(offset->GetShownText()), "-3");
  TypeText(offset, u"5");
  EXPECT_TRUE(Press(offset, EngineAction::Enter));
  ASSERT_EQ(heard().back().code, 9u);
  EXPECT_EQ(heard().back().number, 5u);
  // Minus steps the value down across 0 without a typed sign.
  offset->SetData(Number(0), 1);
  Press(offset, EngineAction::Decrease);
  EXPECT_EQ(Utf16ToUtf8(offset->GetShownText()), "-1");
}

TEST_F(EditBoxes, StringsTypeOrCommitWithPlusAndMinus) {
  numeric_ = FALSE;
  CEditBox *plain = MakeBox(105, MakeTextLimitsRecord(0, 4));
  plain->SetData(Text(u"ab"), 6);
  Press(plain, EngineAction::Increase, u'+');
  Press(plain, EngineAction::Decrease, u'-');
  EXPECT_EQ(Utf16ToUtf8(plain->GetEditText()), "ab+-");
  // Full: further characters go up as unhandled keys.
  EXPECT_FALSE(Press(plain, EngineAction::Letter, u'c'));
  EXPECT_TRUE(Press(plain, EngineAction::Enter));
  EXPECT_EQ(heard().back().text, "ab+-");
  EXPECT_EQ(heard().back().stepFlags, 0u);

  heard().clear();
  CEditBox *committing = MakeBox(105, MakeTextLimitsRecord(2, 8), {P(355, 1)});
  committing->SetData(Text(u"name"), 10);
  Press(committing, EngineAction::Increase, u'+');
  Press(committing, EngineAction::Decrease, u'-');
  ASSERT_EQ(heard().size(), 2u);
  EXPECT_EQ(heard()[0].stepFlags, kStepKeyPlus);
  EXPECT_EQ(heard()[1].stepFlags, kStepKeyMinus);
  EXPECT_EQ(heard()[0].text, "name");
  EXPECT_EQ(gToolkit.EditStepKeyFlags, 0u);
  EXPECT_TRUE(Press(committing, EngineAction::Space));
  EXPECT_EQ(Utf16ToUtf8(committing->GetEditText()), "name ");

  // Too short for the minimum: the old text comes back without a word to the owner (the field
  // was modified by the space, so Backspace starts no new edit).
  heard().clear();
  for (int i = 0; i < 5; ++i) Press(committing, EngineAction::DeleteBack);
  Press(committing, EngineAction::Enter);
  EXPECT_EQ(Utf16ToUtf8(committing->GetEditText()), "name");
  EXPECT_TRUE(heard().empty());
}

TEST_F(EditBoxes, WithoutABufferNoKeyWrites) {
  numeric_ = FALSE;
  CEditBox *box = MakeBox(105, MakeTextLimitsRecord(0, 0), {P(355, 1)});
  box->SetData(Text(u"fixed"), 12);
  EXPECT_FALSE(Press(box, EngineAction::Letter, u'x'));
  EXPECT_FALSE(Press(box, EngineAction::Enter));
  EXPECT_EQ(Utf16ToUtf8(box->GetShownText()), "fixed");
  EXPECT_TRUE(heard().empty());
}

// Frees of the tracked blocks are looked at before the pool fills them.
class PasswordBoxes : public EditBoxes {
 protected:
  void SetUp() override {
    EditBoxes::SetUp();
    watcher_ = this;
    platformFree_ = bs()->FreePool;
    bs()->FreePool = FreeHook;
  }
  void TearDown() override {
    EditBoxes::TearDown();
    watcher_ = nullptr;
  }
  void Watch(const CHAR16 *block, UINTN bytes) { watched_[const_cast<CHAR16 *>(block)] = bytes; }
  static EFI_STATUS EFIAPI FreeHook(VOID *block) {
    if (watcher_ != nullptr) {
      auto it = watcher_->watched_.find(block);
      if (it != watcher_->watched_.end()) {
        const auto *bytes = static_cast<const UINT8 *>(block);
        watcher_->freedClean_.push_back(std::all_of(bytes, bytes + it->second, [](UINT8 b) { return b == 0; }));
        watcher_->watched_.erase(it);
      }
    }
    return watcher_ != nullptr ? watcher_->platformFree_(block) : EFI_SUCCESS;
  }
  static inline PasswordBoxes *watcher_ = nullptr;
  EFI_FREE_POOL platformFree_ = nullptr;
  std::map<VOID *, UINTN> watched_;
  std::vector<bool> freedClean_;
};

TEST_F(PasswordBoxes, OnlyMasksShowTheOwnerHasItsSayAndBuffersAreWiped) {
  numeric_ = FALSE;
  CEditBox *box = MakeBox(114, MakeTextLimitsRecord(0, 8));
  box->SetData(Text(u""), 2);
  replacements()[u'b'] = u'B';
  replacements()[u'x'] = 0;
  replacements()[u'y'] = 0x2000;
  TypeText(box, u"abxyc");
  EXPECT_EQ(Utf16ToUtf8(box->GetEditText()), "aBc");
  EXPECT_EQ(Utf16ToUtf8(box->GetShownText()), "***");
  // Each character was offered with its action: a, b, x, y, c.
  std::vector<UINT64> offered;
  for (const Heard &h : heard()) {
    if (h.code == (UINT32)EngineAction::Letter) offered.push_back(h.number);
  }
  EXPECT_EQ(offered, (std::vector<UINT64>{u'a', u'b', u'x', u'y', u'c'}));

  Watch(box->GetEditText(), 9 * sizeof(CHAR16));
  box->SetData(Text(u"old"), 8);
  EXPECT_EQ(Utf16ToUtf8(box->GetShownText()), "***");
  Watch(box->GetEditText(), 9 * sizeof(CHAR16));
  Watch(box->GetReferenceText(), 4 * sizeof(CHAR16));
  ContentView()->RemoveChild(box->GetView());
  EXPECT_EQ(freedClean_, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(watched_.empty());
}

}  // namespace
