// The advanced-mode page (kind 2011): a page whose Left and Right go to its tab bar (its first
// child that is a horizontal list), whose Tab goes on to its container, and which reports the
// question that gained the focus inside its page area to its owner with event 30. It handles
// no key itself.
#pragma once

#include "widgets/PageContainer.h"

namespace vexo::widgets {

inline constexpr UINT32 kEventFocusedQuestion = 30;

class CVexoSetupPageContainer final : public CPageContainer {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CVexoSetupPageContainer"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CVexoSetupPageContainer> Make(toolkit::CView *parent);

  BOOLEAN OnKey(UINT32 action) override { return FALSE; }
  void OnMessage(UINT32 message) override;

  // The first child view whose widget is a horizontal list, or null.
  toolkit::CView *FindTabBar() const;

 private:
  CVexoSetupPageContainer() = default;
  void GiveToTabBar(UINT32 action);
  void ReportFocusedQuestion();

  // Set while the tab bar takes a key: a tab bar at its end that hands the key back up finds
  // it dropped here instead of given to it again.
  BOOLEAN inTabBar_ = FALSE;
};

}  // namespace vexo::widgets
