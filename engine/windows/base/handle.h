// The owners of the Windows layer: each holds one handle, key, library, SID, level, block of
// memory or view of a file and releases it once, when it goes out of scope or is reset; moved, never copied (a copy
// would release twice). COM pointers, strings and variants are in com_ptr.h. Windows builds only.
#pragma once

#include <windows.h>
#include <winsafer.h>

#include <utility>

namespace vorlisk {

// Traits: the type held, whether a value is one to release, and how to release it.
template <class Traits>
class Owned {
public:
    using Value = typename Traits::Value;

    Owned() = default;
    explicit Owned(Value value) : value_(value) {}
    ~Owned() { Reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        Reset(other.Release());
        return *this;
    }

    Value Get() const { return value_; }
    // For a call that hands back a new one; whatever was held is released first.
    Value* Receive() {
        Reset();
        return &value_;
    }
    // Hands the value over without releasing it.
    Value Release() { return std::exchange(value_, Value{}); }
    explicit operator bool() const { return Traits::Holds(value_); }
    // Releases what was held, then holds `value`.
    void Reset(Value value = Value{}) {
        const Value old = std::exchange(value_, value);
        if (Traits::Holds(old)) Traits::Release(old);
    }

private:
    Value value_{};
};

template <class T>
struct NullIsEmpty {
    using Value = T;
    static bool Holds(T value) { return value != nullptr; }
};

// CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with null: neither is closed.
struct KernelHandleTraits {
    using Value = HANDLE;
    static bool Holds(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE handle) { CloseHandle(handle); }
};
// FindFirstFileExW fails with INVALID_HANDLE_VALUE and is closed by FindClose, not CloseHandle.
struct FindHandleTraits {
    using Value = HANDLE;
    static bool Holds(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE handle) { FindClose(handle); }
};
struct RegKeyTraits : NullIsEmpty<HKEY> {
    static void Release(HKEY key) { RegCloseKey(key); }  // never flushed: the system writes it back
};
struct LibraryTraits : NullIsEmpty<HMODULE> {
    static void Release(HMODULE module) { FreeLibrary(module); }
};
struct AllocatedSidTraits : NullIsEmpty<PSID> {
    static void Release(PSID sid) { FreeSid(sid); }
};
struct SaferLevelTraits : NullIsEmpty<SAFER_LEVEL_HANDLE> {
    static void Release(SAFER_LEVEL_HANDLE level) { SaferCloseLevel(level); }
};
struct LocalMemoryTraits : NullIsEmpty<HLOCAL> {
    static void Release(HLOCAL memory) { LocalFree(memory); }
};
struct MappedViewTraits : NullIsEmpty<const void*> {
    static void Release(const void* view) { UnmapViewOfFile(view); }
};
// A mutex this thread owns: given back first, for a handle merely closed leaves it abandoned.
struct HeldMutexTraits {
    using Value = HANDLE;
    static bool Holds(HANDLE handle) { return handle != nullptr; }
    static void Release(HANDLE handle) {
        ReleaseMutex(handle);
        CloseHandle(handle);
    }
};
struct ServiceHandleTraits : NullIsEmpty<SC_HANDLE> {
    static void Release(SC_HANDLE handle) { CloseServiceHandle(handle); }
};

using Handle = Owned<KernelHandleTraits>;               // files, processes, threads, tokens, events
using FindHandle = Owned<FindHandleTraits>;             // a search of a folder's entries
using RegKey = Owned<RegKeyTraits>;                     // an open registry key
using Library = Owned<LibraryTraits>;                   // LoadLibraryExW
using AllocatedSid = Owned<AllocatedSidTraits>;         // AllocateAndInitializeSid
using SaferLevel = Owned<SaferLevelTraits>;             // SaferCreateLevel
using LocalMemory = Owned<LocalMemoryTraits>;           // what the system allocated for us with LocalAlloc
using ServiceHandle = Owned<ServiceHandleTraits>;       // the service control manager and its services
using MappedView = Owned<MappedViewTraits>;             // MapViewOfFile
using HeldMutex = Owned<HeldMutexTraits>;               // a mutex owned by the thread that releases it

}  // namespace vorlisk
