// The two drop-down popups of the tool bars, the platform languages and the lighting modes: a
// root and its list, placed by their opener under its button.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kDropRootStyle = 2, kDropListStyle = 3;

const StaticPageTable &LanguagePageTable();
const StaticPageTable &LedPageTable();

}  // namespace vexo::pages
