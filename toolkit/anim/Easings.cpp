/*
 * Plain polynomials that map 0 to 0 and 1 to 1.
 */
#include "toolkit/anim/Easings.h"

namespace vexo::toolkit {

double EaseLinear(double p) { return p; }
double EaseOutQuadratic(double p) { return p * (2 - p); }
double EaseInCubic(double p) { return p * p * p; }

}  // namespace vexo::toolkit
