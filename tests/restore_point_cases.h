// What the machine holds at the creation-frequency value before a restore point is requested; after
// the request it must hold exactly that again. Shared by the portable tests (a fake registry) and
// the Windows tests (the real one under Wine).
#pragma once

#include <optional>
#include <vector>

#include "engine/model/target.h"  // kRegSz, kRegDword, ...
#include "engine/run/restore_point.h"

namespace vorlisk {

struct FrequencyCase {
    const char* what;
    bool keyExists;
    std::optional<StoredValue> value;  // the frequency value, when the key holds one
};

// Another value of the key, to show that it stays.
inline const StoredValue kNeighbour{kRegDword, {1, 0, 0, 0}};
inline constexpr const wchar_t* kNeighbourName = L"RPSessionInterval";

inline const FrequencyCase kFrequencyCases[] = {
    {"key missing", false, std::nullopt},
    {"key without the value", true, std::nullopt},
    {"the default as a DWORD (1440)", true, StoredValue{kRegDword, {0xA0, 0x05, 0x00, 0x00}}},
    {"already 0", true, StoredValue{kRegDword, {0, 0, 0, 0}}},
    {"a string", true, StoredValue{kRegSz, {'3', 0, '0', 0, 0, 0}}},
    {"a QWORD", true, StoredValue{kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}}},
    {"empty binary data", true, StoredValue{kRegBinary, {}}},
};

}  // namespace vorlisk
