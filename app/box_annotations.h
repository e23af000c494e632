// A box's state for screen readers: its accessible description, set through the system's dynamic
// annotation (IAccPropServices), which the check box's own accessible object then answers. The
// window speaks through this seam; tests give it a recording one. Windows builds only.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>

#include "engine/windows/base/com_ptr.h"

namespace vorlisk {

class BoxAnnotations {
public:
    virtual ~BoxAnnotations() = default;
    // `box`'s accessible description becomes `text`; its name stays its caption.
    virtual void Describe(HWND box, const std::wstring& text) = 0;
    // `box` has no description of ours any more.
    virtual void Clear(HWND box) = 0;
};

// The system's annotation service, made once, on the calling thread, whose COM must be initialised.
// Where the service is missing, or refuses a call (Wine: not implemented), nothing is described and
// nothing is said: the boxes keep their captions as names either way.
std::unique_ptr<BoxAnnotations> SystemBoxAnnotations();
// The same calls made to `services`, which may be empty: for the tests of what is asked of it.
std::unique_ptr<BoxAnnotations> AnnotationsThrough(ComPtr<IAccPropServices> services);

}  // namespace vorlisk
