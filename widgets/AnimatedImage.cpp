// CAnimatedImage: the frame period by mode, the frame sequences, the still image and the draw.
#include "widgets/AnimatedImage.h"

#include "toolkit/anim/AnimationRegistry.h"
#include "toolkit/images/ImageLoaders.h"

#include <new>

namespace vexo::widgets {

using namespace toolkit;

namespace {

// Frame periods by mode: 0-3, 4, 5.
constexpr UINT32 kFastFrameMs = 33;
constexpr UINT32 kSlowFrameMs = 500;
constexpr UINT32 kMediumFrameMs = 62;

// The sequences count down from their first image id.
struct FrameSequence {
  UINT16 FirstId;
  UINT32 Count;
};
// Indexed by sequence_, which SetAnimationMode sets to 0 or 1; a new row needs a mode that selects
// it.
constexpr FrameSequence kSequences[] = {
    {1844, 6},   // 1844 down to 1839
    {1854, 10},  // 1854 down to 1845
};

}  // namespace

RefPtr<CAnimatedImage> CAnimatedImage::Make(CView *parent) {
  CAnimatedImage *image = new (std::nothrow) CAnimatedImage();
  if (image == nullptr) return nullptr;
  image->Build(parent);
  return RefPtr<CAnimatedImage>::Adopt(image);
}

void CAnimatedImage::Build(CView *parent) {
  CSetupItem::Build(parent);
  AnimationRecord &record = frames_.Record();
  // One run of the looping animation lasts one frame, so the duration is the frame period and the
  // end of a run moves to the next image.
  record.DurationMs = kDefaultFramePeriodMs;
  record.Repeat = TRUE;
  if (CView *view = GetView()) view->SetHasContent(TRUE);
}

UINT32 CAnimatedImage::FrameCount() const { return kSequences[sequence_].Count; }

void CAnimatedImage::SetAnimationMode(UINT8 mode) {
  UINT32 period = 0;
  if (mode <= 3) period = kFastFrameMs;
  else if (mode == 4) period = kSlowFrameMs;
  else if (mode == 5) period = kMediumFrameMs;
  else return;
  frames_.Record().DurationMs = period;
  // Modes 2 to 5 change the period and keep the sequence chosen before. Going from the ten-frame
  // to the six-frame sequence at frame 8 continues at 8 % 6 = 2.
  if (mode == 0 || mode == 1) sequence_ = mode;
  // A shorter sequence keeps the frame inside it.
  frame_ %= FrameCount();
}

void CAnimatedImage::RunAnimation(BOOLEAN run) {
  // frame_ is not reset, so a restarted image goes on from the frame where it stopped.
  if (run) {
    StartAnimation(&frames_.Record());
    running_ = TRUE;
  } else {
    running_ = FALSE;
    StopAnimation(&frames_.Record());
  }
  if (CView *view = GetView()) view->InvalidateContent();
}

void CAnimatedImage::OnFrameEnded() {
  // Wraps after the last frame: in sequence 0, frame 5 (image 1839) is followed by frame 0 (image
  // 1844).
  frame_ = (frame_ + 1) % FrameCount();
  if (CView *view = GetView()) view->InvalidateContent();
}

UINT16 CAnimatedImage::CurrentImageId() const {
  if (StillImageId != 0) return StillImageId;
  // Relies on frame_ staying below FrameCount(), or the id would run past the end of the sequence.
  // Frame 3 of sequence 1 is 1854 - 3 = 1851.
  return (UINT16)(kSequences[sequence_].FirstId - frame_);
}

void CAnimatedImage::Draw(gfx::Canvas &canvas) {
  CSetupItem::Draw(canvas);
  CView *view = GetView();
  if (view == nullptr) return;
  // The image is looked up at draw time, so a new StillImageId or frame needs just a redraw. If it
  // cannot be loaded, the item frame drawn above is what remains.
  ImageRef image = LoadImageById(GetPlaceholderImage(), &ImagePackages[0], 1, CurrentImageId());
  if (!image) return;
  gfx::Paint paint;
  paint.SetFilterBitmap(true);
  paint.SetAntiAlias(true);
  canvas.DrawBitmapRect(*image, nullptr, gfx::Rect::FromXYWH(0, 0, (float)view->GetWidth(), (float)view->GetHeight()),
                        &paint);
}

}  // namespace vexo::widgets
