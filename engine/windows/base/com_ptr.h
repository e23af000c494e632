// COM pointers, strings and variants released when they go out of scope, and COM for the calling
// thread for the length of a scope. Moved, never copied (a copy would release twice). The owners of
// other handles are in handle.h. Windows builds only.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <utility>

#include "engine/windows/base/handle.h"

namespace vorlisk {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* pointer) : pointer_(pointer) {}  // takes over the caller's reference
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For a call that hands back a new reference; whatever was held is released first.
    T** Receive() {
        Reset();
        return &pointer_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // Another interface of the same object; empty when it has none.
    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> other;
        if (pointer_) pointer_->QueryInterface(__uuidof(U), other.ReceiveVoid());
        return other;
    }

    void Reset() {
        if (T* pointer = std::exchange(pointer_, nullptr)) pointer->Release();
    }

private:
    T* pointer_ = nullptr;
};

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

    BSTR Get() const { return text_; }
    BSTR* Receive() {
        SysFreeString(std::exchange(text_, nullptr));
        return &text_;
    }
    // A null BSTR is the empty string.
    std::wstring Text() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : std::wstring(); }

private:
    BSTR text_ = nullptr;
};

// A string that a call allocated with CoTaskMemAlloc for its caller (SHGetKnownFolderPath).
struct CoTaskStringTraits : NullIsEmpty<wchar_t*> {
    static void Release(wchar_t* text) { CoTaskMemFree(text); }
};
using CoTaskString = Owned<CoTaskStringTraits>;

class Variant {
public:
    Variant() { VariantInit(&variant_); }
    ~Variant() { VariantClear(&variant_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    const VARIANT& Get() const { return variant_; }
    VARIANT* Receive() {
        VariantClear(&variant_);
        return &variant_;
    }

private:
    VARIANT variant_;
};

// COM on the calling thread while this lives, in the apartment the thread already has (a thread
// without COM joins the multithreaded one). Its own initialisation, S_FALSE included, is undone
// once: the thread's apartment outlives whatever was made inside the scope.
class ComScope {
public:
    ComScope() {
        HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (result == RPC_E_CHANGED_MODE) result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        initialised_ = SUCCEEDED(result);
    }
    ~ComScope() {
        if (initialised_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool Usable() const { return initialised_; }

private:
    bool initialised_ = false;
};

}  // namespace vorlisk
