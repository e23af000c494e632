/*
 * Converts registry value types and data to and from the journal's text. A type becomes winnt.h's
 * name, or REG_ and its decimal number. Data becomes that name, a colon and the bytes in hex. Each
 * parser accepts only what the matching writer produces, so reading back written text gives the
 * same type and bytes.
 */
#include "engine/base/registry_types.h"

#include <iterator>
#include <utility>

#include "engine/base/hex.h"

namespace vorlisk {

namespace {

// winnt.h's names of the types, by number.
constexpr std::string_view kTypeNames[] = {
    "REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_DWORD_BIG_ENDIAN", "REG_LINK",
    "REG_MULTI_SZ", "REG_RESOURCE_LIST", "REG_FULL_RESOURCE_DESCRIPTOR", "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};
// Both functions index this table directly once a type is at most kRegQword, so it must name every
// number up to it.
static_assert(std::size(kTypeNames) == kRegQword + 1);

}  // namespace

std::string RegistryTypeName(std::uint32_t type) {
    if (type <= kRegQword) return std::string(kTypeNames[type]);
    return "REG_" + std::to_string(type);
}

std::optional<std::uint32_t> ParseRegistryTypeName(std::string_view text) {
    for (std::uint32_t type = kRegNone; type <= kRegQword; ++type)
        if (text == kTypeNames[type]) return type;
    if (!text.starts_with("REG_")) return std::nullopt;
    // Exactly the digits RegistryTypeName writes: so one type has one spelling, and a changed line
    // cannot pass for another type.
    const std::string_view digits = text.substr(4);
    // Ten digits at most keeps the sum far below 2^64 before the range check, since 4294967295
    // already has ten. A leading zero is refused, so REG_017 never parses as 17.
    if (digits.empty() || digits.size() > 10 || digits.front() == '0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value <= kRegQword || value > 0xFFFFFFFFu) return std::nullopt;  // a named type goes by its name
    return static_cast<std::uint32_t>(value);
}

std::string RegistryDataText(const RegistryData& data) { return RegistryTypeName(data.type) + ":" + ToHex(data.bytes); }

std::optional<RegistryData> ParseRegistryDataText(std::string_view text) {
    // The first colon splits the text, and no type name holds one. For example, REG_DWORD:01000000
    // gives type 4 and four bytes.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> type = ParseRegistryTypeName(text.substr(0, colon));
    if (!type) return std::nullopt;
    std::optional<std::string> bytes = FromHex(text.substr(colon + 1));
    if (!bytes) return std::nullopt;
    return RegistryData{*type, std::move(*bytes)};
}

}  // namespace vorlisk
