#include "app/box_annotations.h"

#include <utility>

namespace vorlisk {

namespace {

class ServiceAnnotations final : public BoxAnnotations {
public:
    explicit ServiceAnnotations(ComPtr<IAccPropServices> services) : services_(std::move(services)) {}

    // The results are not looked at: a description is a help, and a box without one still works.
    void Describe(HWND box, const std::wstring& text) override {
        if (services_)
            services_->SetHwndPropStr(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                      text.c_str());
    }
    void Clear(HWND box) override {
        if (services_)
            services_->ClearHwndProps(box, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_DESCRIPTION, 1);
    }

private:
    ComPtr<IAccPropServices> services_;
};

}  // namespace

std::unique_ptr<BoxAnnotations> SystemBoxAnnotations() {
    // Through COM, which loads oleacc.dll from where it is registered: the program never imports it.
    ComPtr<IAccPropServices> services;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                services.ReceiveVoid())))
        services.Reset();
    return AnnotationsThrough(std::move(services));
}

std::unique_ptr<BoxAnnotations> AnnotationsThrough(ComPtr<IAccPropServices> services) {
    return std::make_unique<ServiceAnnotations>(std::move(services));
}

}  // namespace vorlisk
