// The key poll: one key per poll from the key-code protocol (state-only records count as no
// key, the keys behind the first are drained), the Simple Text Input Ex fallback, and the
// action each key listener receives.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/text/EngineAction.h"
#include "toolkit/input/InputPolling.h"
#include "toolkit/loop/GuiManager.h"

using namespace vexo;
using namespace vexo::toolkit;

namespace {

KeyRecord Scan(UINT16 scan) {
  KeyRecord k{};
  k.ScanCode = scan;
  return k;
}

KeyRecord StateOnly() {
  KeyRecord k{};
  k.KeyToggleState = EFI_TOGGLE_STATE_VALID | EFI_KEY_STATE_EXPOSED;
  return k;
}

// A key-code protocol over a queue of records.
struct QueuedKeys {
  KeyCodeProtocol protocol{};  // first: the routines get a pointer to it
  std::deque<KeyRecord> queue;
  int reads = 0;
  QueuedKeys() { protocol.ReadKey = ReadKey; }
  static EFI_STATUS EFIAPI ReadKey(KeyCodeProtocol *This, KeyRecord *Key) {
    auto *self = reinterpret_cast<QueuedKeys *>(This);
    ++self->reads;
    if (self->queue.empty()) return EFI_NOT_READY;
    *Key = self->queue.front();
    self->queue.pop_front();
    return EFI_SUCCESS;
  }
};

// Simple Text Input Ex with one key ready.
struct OneKeyEx {
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL protocol{};
  bool ready = true;
  OneKeyEx() { protocol.ReadKeyStrokeEx = Read; }
  static EFI_STATUS EFIAPI Read(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL *This, EFI_KEY_DATA *Key) {
    auto *self = reinterpret_cast<OneKeyEx *>(This);
    if (!self->ready) return EFI_NOT_READY;
    self->ready = false;
    *Key = {};
    Key->Key.UnicodeChar = CHAR_TAB;
    Key->KeyState.KeyShiftState = EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED;
    Key->KeyState.KeyToggleState = EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE;
    return EFI_SUCCESS;
  }
};

struct ActionRecorder : CKeyListener {
  void OnKeyAction(UINT32 action) override { actions.push_back(action); }
  void SetFocusEntry(CView *, BOOLEAN) override {}
  void FocusFirst() override {}
  void ReorderFocusEntries(CView **, UINTN) override {}
  void InsertFocusEntries(CView *, CView **, UINTN) override {}
  void RemoveFocusEntries(CView *, CView **, UINTN) override {}
  void ClearFocusChain() override {}
  void EnsureFocus() override {}
  void FocusView(CView *) override {}
  void UnfocusView(CView *) override {}
  CView *GetNavigationTarget(UINT32) override { return nullptr; }
  std::vector<UINT32> actions;
};

constexpr UINT32 kUp = (UINT32)EngineAction::Up, kDown = (UINT32)EngineAction::Down;

TEST(KeyPoll, OneKeyPerPollWithTheKeysBehindItDrained) {
  CGuiManager manager;
  QueuedKeys keys;
  manager.KeyCode = &keys.protocol;
  ActionRecorder first, last;
  manager.KeyListeners[0] = &first;
  manager.KeyListeners[4] = &last;

  EXPECT_EQ(PollKeyboard(&manager), -1);
  manager.Key = Scan(SCAN_F9);
  keys.queue = {StateOnly()};
  EXPECT_EQ(PollKeyboard(&manager), -1);  // a modifier alone is no key
  EXPECT_EQ(manager.Key.ScanCode, SCAN_F9);
  EXPECT_TRUE(first.actions.empty());

  // Down arrives; Up behind it is dropped; the drain stops at a state-only record, so the key
  // after that one is the next poll's.
  keys.queue = {Scan(SCAN_DOWN), Scan(SCAN_UP), StateOnly(), Scan(SCAN_UP)};
  EXPECT_EQ(PollKeyboard(&manager), 0);
  EXPECT_EQ(PollKeyboard(&manager), 0);
  EXPECT_EQ(PollKeyboard(&manager), -1);
  EXPECT_EQ(first.actions, (std::vector<UINT32>{kDown, kUp}));
  EXPECT_EQ(manager.Key.ScanCode, SCAN_UP);  // the failed read left the last key's record
  EXPECT_EQ(last.actions, first.actions);

  // A keyboard that never runs dry cannot hold the poll.
  keys.queue.assign(500, Scan(SCAN_UP));
  keys.reads = 0;
  EXPECT_EQ(PollKeyboard(&manager), 0);
  EXPECT_LT(keys.reads, 100);
}

TEST(KeyPoll, WithoutTheKeyCodeProtocolKeysComeFromSimpleTextInputEx) {
  CGuiManager manager;
  OneKeyEx textIn;
  manager.TextInputEx = &textIn.protocol;
  ActionRecorder listener;
  manager.KeyListeners[0] = &listener;
  EXPECT_EQ(PollKeyboard(&manager), 0);
  EXPECT_EQ(manager.Key.UnicodeChar, CHAR_TAB);
  EXPECT_EQ(manager.Key.KeyShiftState, EFI_SHIFT_STATE_VALID | EFI_RIGHT_SHIFT_PRESSED);
  EXPECT_EQ(manager.Key.KeyToggleState, EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE);
  EXPECT_EQ(listener.actions, (std::vector<UINT32>{(UINT32)EngineAction::PreviousField}));
  EXPECT_EQ(PollKeyboard(&manager), -1);
  EXPECT_EQ(listener.actions.size(), 1u);

  CGuiManager none;
  EXPECT_EQ(PollKeyboard(&none), -1);
}

}  // namespace
