/*
 * Draws the front end's pictures and collects them in one resource package, each under its own id.
 * The work is all or nothing: the first picture that cannot be drawn or added ends it with
 * nullopt, and the package is built only after the last one is in. Picture bytes are handed over
 * with std::move, so the local vectors must not be read afterwards.
 */
#include "board/gen/ImagePackage.h"

#include "board/gen/CursorArt.h"
#include "board/gen/DashboardArt.h"
#include "board/gen/FanArt.h"
#include "board/gen/FanPageArt.h"
#include "board/gen/FavoritesArt.h"
#include "board/gen/FrameArt.h"
#include "board/gen/StartArt.h"
#include "fwbuild/image/ResourcePackageWriter.h"

namespace vexo::board {
namespace {

// A fan sequence: frame k (image id first - k) turns the blades k steps, the steps spreading
// one blade's turn over the sequence.
bool AddFanSequence(fwbuild::ResourcePackageBuilder &package, UINT16 firstId, int frames) {
  // With six frames each step is a sixth of the gap between two blades. A step 6 would put each
  // blade where its neighbour began, so the loop ends at 5 and the sequence repeats without a
  // doubled frame.
  const double step = 360.0 / kFanBlades / frames;
  for (int k = 0; k < frames; ++k) {
    std::optional<std::vector<UINT8>> frame = DrawFanPng(k * step, false);
    // Ids count down, 1844 to 1839 for six frames. The ten slow frames end at 1845, so one more of
    // them would collide with 1844, the other sequence's first id.
    if (!frame || !package.AddPng((UINT16)(firstId - k), std::move(*frame))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<UINT8>> BuildImagePackage() {
  std::optional<std::vector<UINT8>> arrow = DrawArrowCursorPng();
  std::optional<std::vector<UINT8>> hand = DrawHandCursorPng();
  std::optional<std::vector<UINT8>> stillFan = DrawFanPng(0, true);
  if (!arrow || !hand || !stillFan) return std::nullopt;
  fwbuild::ResourcePackageBuilder package;
  if (!package.AddPng(kArrowCursorId, std::move(*arrow)) || !package.AddPng(kHandCursorId, std::move(*hand)) ||
      !package.AddPng(kStillFanId, std::move(*stillFan)) ||
      !AddFanSequence(package, kFanFramesId, kFanFrameCount) ||
      !AddFanSequence(package, kSlowFanFramesId, kSlowFanFrameCount)) {
    return std::nullopt;
  }
  // The advanced frame's title, top-bar glow, help and panel icons.
  const struct {
    UINT16 Id;
    std::optional<std::vector<UINT8>> (*Draw)();
  } frameArt[] = {{kFrameTitleId, DrawFrameTitlePng}, {kFrameGlowId, DrawFrameGlowPng},
                  {kHelpIconId, DrawHelpIconPng}, {kPanelIconId, DrawPanelIconPng},
                  {kFaqCodeId, DrawFaqCodePng}};
  for (const auto &art : frameArt) {
    std::optional<std::vector<UINT8>> png = art.Draw();
    if (!png || !package.AddPng(art.Id, std::move(*png))) return std::nullopt;
  }
  // The fan page's pictures and the start page's buttons.
  for (auto draw : {DrawFanPagePngs, DrawStartPagePngs}) {
    // Both routines share one signature, which lets the loop call them through a pointer; the ids
    // come with the pictures.
    std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> pictures = draw();
    if (!pictures) return std::nullopt;
    for (auto &[id, png] : *pictures) {
      if (!package.AddPng(id, std::move(png))) return std::nullopt;
    }
  }
  std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> favorites = DrawFavoritesPngs();
  if (!favorites) return std::nullopt;
  for (auto &[id, png] : *favorites) {
    if (!package.AddPng(id, std::move(png))) return std::nullopt;
  }
  std::optional<std::vector<std::pair<UINT16, std::vector<UINT8>>>> dashboard = DrawDashboardPngs();
  if (!dashboard) return std::nullopt;
  for (auto &[id, png] : *dashboard) {
    if (!package.AddPng(id, std::move(png))) return std::nullopt;
  }
  return package.Build();
}

}  // namespace vexo::board
