// The x86 build must not run on a 64-bit system: it would write the 32-bit registry view.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/model/tweak.h"

namespace vorlisk {

inline constexpr const wchar_t* kRun64BitVersionMessage = L"Please run the 64-bit version... Aborting";

// True when this build must refuse to start on this system.
constexpr bool MustRefuseStart(BuildVariant build, bool is64BitOs) { return build == BuildVariant::X86 && is64BitOs; }

// What Windows answered about the machine; each answer is absent where its function is missing
// (looked up at run time) or failed.
struct MachineAnswers {
    std::optional<std::uint16_t> wow64NativeMachine;  // IsWow64Process2: the native IMAGE_FILE_MACHINE_*
    std::optional<bool> isWow64Process;               // IsWow64Process
    std::optional<std::uint16_t> nativeArchitecture;  // GetNativeSystemInfo: PROCESSOR_ARCHITECTURE_*
    std::uint16_t systemInfoArchitecture = 0;         // GetSystemInfo, always there
};

inline constexpr std::uint16_t kMachineI386 = 0x014C, kMachineIa64 = 0x0200, kMachineAmd64 = 0x8664,
                               kMachineArm64 = 0xAA64;
inline constexpr std::uint16_t kArchitectureIntel = 0, kArchitectureIa64 = 6, kArchitectureAmd64 = 9,
                               kArchitectureArm64 = 12;

// AMD64 or IA-64 is 64-bit; x86, ARM and ARM64 are not. IsWow64Process2 tells those apart even in a
// 32-bit process; without it, a WOW64 process can only be on an x64 or IA-64 system.
constexpr bool Is64BitMachine(const MachineAnswers& answers) {
    if (answers.wow64NativeMachine)
        return *answers.wow64NativeMachine == kMachineAmd64 || *answers.wow64NativeMachine == kMachineIa64;
    if (answers.isWow64Process.value_or(false)) return true;
    const std::uint16_t architecture = answers.nativeArchitecture.value_or(answers.systemInfoArchitecture);
    return architecture == kArchitectureAmd64 || architecture == kArchitectureIa64;
}

}  // namespace vorlisk
