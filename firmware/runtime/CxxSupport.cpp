// What the compiler and the standard library's containers call outside the driver's code: the
// throw hooks (there are no exceptions: each halts with its reason), static destructors (never
// run: a boot-service driver's globals live until the boot ends) and pure virtual calls.
#include "firmware/runtime/FirmwareRuntime.h"

extern "C" {
void *__dso_handle = nullptr;

int __cxa_atexit(void (*)(void *), void *, void *) { return 0; }

[[noreturn]] void __cxa_pure_virtual() { vexo::firmware::HaltWithReason("pure virtual call"); }
}

namespace std {
[[noreturn]] void __throw_bad_alloc() { vexo::firmware::HaltWithReason("out of memory (bad_alloc)"); }
[[noreturn]] void __throw_bad_array_new_length() { vexo::firmware::HaltWithReason("bad array new length"); }
[[noreturn]] void __throw_bad_function_call() { vexo::firmware::HaltWithReason("empty function called"); }
[[noreturn]] void __throw_length_error(const char *what) { vexo::firmware::HaltWithReason(what); }
[[noreturn]] void __throw_logic_error(const char *what) { vexo::firmware::HaltWithReason(what); }
[[noreturn]] void __throw_out_of_range(const char *what) { vexo::firmware::HaltWithReason(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char *what, ...) { vexo::firmware::HaltWithReason(what); }
[[noreturn]] void __throw_invalid_argument(const char *what) { vexo::firmware::HaltWithReason(what); }
}  // namespace std
