// An object told of a view's changes by mask: 1 x, 2 y, 4 width, 8 height, 16 content dirty,
// 17 brought to front, 18 a child moved or resized and the view re-ran its layout.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

class CView;

inline constexpr UINT32 kObserveX = 1;
inline constexpr UINT32 kObserveY = 2;
inline constexpr UINT32 kObserveWidth = 4;
inline constexpr UINT32 kObserveHeight = 8;
inline constexpr UINT32 kObserveContentDirty = 16;
inline constexpr UINT32 kObserveBroughtToFront = 17;
inline constexpr UINT32 kObserveRelayout = 18;

class CViewObserver {
 public:
  virtual ~CViewObserver() = default;
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void OnViewChanged(CView *view, UINT32 mask) = 0;
};

}  // namespace vexo::toolkit
