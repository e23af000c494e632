// Typed look-up of a function exported by an already loaded module. Windows builds only.
#pragma once

#include <windows.h>

namespace vorlisk {

template <class Function>
Function ProcAddress(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through a generic function pointer: GetProcAddress's FARPROC has no real signature.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace vorlisk
