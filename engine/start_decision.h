// The x86 build must not run on a 64-bit system: it would write the 32-bit registry view.
#pragma once

#include "engine/tweak.h"

namespace vorlisk {

inline constexpr const wchar_t* kRun64BitVersionMessage = L"Please run the 64-bit version... Aborting";

// True when this build must refuse to start on this system.
constexpr bool MustRefuseStart(BuildVariant build, bool is64BitOs) { return build == BuildVariant::X86 && is64BitOs; }

}  // namespace vorlisk
