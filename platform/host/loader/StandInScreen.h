// The screen an OS loader stand-in leaves behind: what booted and where it came from, on a
// cleared text console, kept until the session ends (a key ends it only in real time: a
// scripted session shows it until its script ends).
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <vector>

namespace vexo::host {

// Switches the console to text, clears the whole display and writes Title and the lines below
// it; a line wider than the screen continues on the next row (under its value, after a
// "Label: "), broken after a '/' or ','.
void ShowStandInScreen(EFI_SYSTEM_TABLE *st, const std::u16string &title, const std::vector<std::u16string> &lines);

// Waits until the session ends the boot: in real time a key, in virtual time nothing the
// board can do (a scripted session's quit or end unwinds out of the wait).
void WaitOnStandInScreen(EFI_SYSTEM_TABLE *st);

// Breaks Text into pieces of at most Width characters, after a '/' or ',' where it can.
std::vector<std::u16string> BreakLine(const std::u16string &text, size_t width);

}  // namespace vexo::host
