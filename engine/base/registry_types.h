// Registry value types: winnt.h's numbers, and their names as the journal and `status --steps`
// spell them; registry data as they spell it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlisk {

// Registry value types, as winnt.h numbers them.
enum : std::uint32_t {
    kRegNone = 0, kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegDwordBigEndian = 5,
    kRegLink = 6, kRegMultiSz = 7, kRegResourceList = 8, kRegFullResourceDescriptor = 9,
    kRegResourceRequirementsList = 10, kRegQword = 11,
};

// A type as the journal and `status --steps` spell it: winnt.h's name (REG_SZ), or for a type without
// one REG_ and its number in decimal (REG_17, REG_4294967295). Windows stores any 32-bit type.
std::string RegistryTypeName(std::uint32_t type);
// The type spelt exactly as RegistryTypeName spells it; nothing for any other text (a named type by
// its number, leading zeros, a number beyond 32 bits).
std::optional<std::uint32_t> ParseRegistryTypeName(std::string_view text);

// A registry value's type and exact bytes (as RegQueryValueExW hands them back).
struct RegistryData {
    std::uint32_t type = kRegNone;
    std::string bytes;

    friend bool operator==(const RegistryData&, const RegistryData&) = default;
};

// Registry data as the journal spells it: the type's name, a colon, the bytes in lowercase hex
// (REG_DWORD:01000000, REG_17:00); and back, exactly that spelling or nothing.
std::string RegistryDataText(const RegistryData& data);
std::optional<RegistryData> ParseRegistryDataText(std::string_view text);

}  // namespace vorlisk
