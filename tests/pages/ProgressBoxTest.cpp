// The graphical progress box in a session on the demo board, reached as a driver reaches it (the
// post manager's PostProgressBox): each open and update drawn at once, the percentage line capped
// at 99 with its dots at 100 and above, an update without the handle refused, and the close.
#include "DialogSession.h"
#include "boot/flow/PostManagerProtocol.h"
#include "pages/PagesState.h"
#include "toolkit/view/RootWidget.h"

using namespace vexo;
using namespace vexo::test;
using namespace vexo::toolkit;

namespace {

// Takes one progress box through its life by way of the post manager protocol: command 1 opens it
// and fills in the handle, 2 updates it and 3 closes it. The open, all updates and the close
// happen in a single step, so each text must be in place when its call returns. The mouse cursor
// is hidden while the box is up and must be back after the close, with the current page shown
// again.
TEST_F(DialogSession, TheProgressBoxDrawsEachUpdateAndCloses) {
  VOID *iface = nullptr;
  ASSERT_EQ(bs()->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &iface), EFI_SUCCESS);
  auto *post = static_cast<PostManagerProtocol *>(iface);
  struct Update {
    UINTN percentage;
    const char *line;
  };
  // Up to 99 the number is shown as it is. From 100 on it stays at 99 and each update adds a dot:
  // none, one, two, three, then none again. The 150 in the middle advances the same cycle.
  const Update updates[] = {{42, "Progress: 42%"},    {98, "Progress: 98%"},     {99, "Progress: 99%"},
                            {100, "Progress: 99%"},   {150, "Progress: 99%."},   {100, "Progress: 99%.."},
                            {100, "Progress: 99%..."}, {100, "Progress: 99%"}};
  std::vector<std::string> lines;
  bool opened = false, closed = false, modalAfter = true;
  EFI_STATUS refused = EFI_SUCCESS, ignored = EFI_ABORTED;
  VOID *box = nullptr;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        EXPECT_EQ(post->PostProgressBox(1, (CHAR16 *)u"Flash Update", (CHAR16 *)u"Writing the image", nullptr, 0, &box,
                                        nullptr),
                  EFI_SUCCESS);
        CWidget *cursor = gToolkit.Root != nullptr ? gToolkit.Root->GetCursorWidget() : nullptr;
        opened = Shows("Flash Update") && Shows("Writing the image") && cursor != nullptr && !cursor->GetView()->IsVisible();
        for (const Update &u : updates) {
          EXPECT_EQ(post->PostProgressBox(2, (CHAR16 *)u"Flash Update", (CHAR16 *)u"Writing the image", nullptr,
                                          u.percentage, &box, nullptr),
                    EFI_SUCCESS);
          // Stays empty when no progress line is on screen, which then fails the comparison with
          // the expected line.
          std::string shown;
          for (const std::string &t : Texts()) {
            if (t.rfind("Progress: ", 0) == 0) shown = t;
          }
          lines.push_back(shown);
        }
        // An update with a null handle pointer is refused, while the unknown command 7 below
        // reports success.
        refused = post->PostProgressBox(2, (CHAR16 *)u"Flash Update", (CHAR16 *)u"Done", nullptr, 50, nullptr, nullptr);
        ignored = post->PostProgressBox(7, nullptr, nullptr, nullptr, 0, &box, nullptr);
        // The box runs no modal loop, so the caller keeps control between its updates.
        modalAfter = gToolkit.Pages.ModalDialogRunning;
        EXPECT_EQ(post->PostProgressBox(3, nullptr, nullptr, nullptr, 0, &box, nullptr), EFI_SUCCESS);
      }},
      Idle(2),
      {[&] {
        CWidget *cursor = gToolkit.Root != nullptr ? gToolkit.Root->GetCursorWidget() : nullptr;
        closed = gToolkit.Pages.ShownRoot == gToolkit.Pages.CurrentPage && !gToolkit.Pages.ModalDialogRunning &&
                 cursor != nullptr && cursor->GetView()->IsVisible();
      }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  EXPECT_TRUE(opened) << Dump();
  // Fatal on purpose, because the loop below uses the same index for both lists.
  ASSERT_EQ(lines.size(), std::size(updates));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], updates[i].line) << i;
  EXPECT_EQ(refused, EFI_UNSUPPORTED);
  EXPECT_EQ(ignored, EFI_SUCCESS);
  EXPECT_FALSE(modalAfter);
  EXPECT_TRUE(closed);
}

}  // namespace
