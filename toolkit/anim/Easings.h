// The easing curves of animation tracks: progress p (0 to 1) to the value a receiver sees.
#pragma once

namespace vexo::toolkit {

using EasingFunction = double (*)(double p);

double EaseLinear(double p);
// p (2 - p): fast start, slow end.
double EaseOutQuadratic(double p);
// p^3: slow start.
double EaseInCubic(double p);

}  // namespace vexo::toolkit
