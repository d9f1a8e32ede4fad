// The forms model's reader of question values and strings, served by the variable cache and
// the HII strings of the driver.
#pragma once

#include "engine/forms/FormsServices.h"

namespace vexo {

// The one instance; LoadVariableCache installs it in the forms state when none is set.
FormsServices *CacheFormsServices();

}  // namespace vexo
