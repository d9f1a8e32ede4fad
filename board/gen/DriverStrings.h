// The front end's own string table, read from its tab-separated text file into string
// packages of the nine setup languages.
#pragma once

#include <string>
#include <vector>

#include "fwbuild/hii/StringPackageBuilder.h"

namespace vexo::board {

// Lines "id<TAB>en-US<TAB>fr-FR..." in ascending id order; '#' starts a comment line. False
// with a message for a line that does not parse or an id out of order.
bool ReadDriverStrings(const std::string &text, fwbuild::StringPackageBuilder *strings, std::string *error);

}  // namespace vexo::board
