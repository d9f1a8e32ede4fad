// The platform language table built from "PlatformLangCodes" (the engine's language list).
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <vector>

namespace vexo {

// The codes of a ';'-separated list: one more than the ';' that follow another character, so
// a trailing ';' adds an empty code.
std::vector<std::string> SplitLanguageCodes(const std::string &Codes);

// Fills the engine's language list: "PlatformLangCodes", else "PlatformLang" as one code, else
// "en-US"; each language gets its own name (string 1 of the engine's package in that language)
// and a new string id holding that name in every language.
VOID InitPlatformLanguages();

}  // namespace vexo
