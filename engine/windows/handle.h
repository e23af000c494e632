// A kernel handle closed when it goes out of scope; moved, never copied (a copy would close it twice).
// Windows builds only.
#pragma once

#include <windows.h>

namespace vorlisk {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}

    HANDLE Get() const { return handle_; }
    HANDLE* Receive() { Reset(); return &handle_; }
    HANDLE Release() { HANDLE h = handle_; handle_ = nullptr; return h; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (*this) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace vorlisk
