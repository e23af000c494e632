// Checksums, and the sealed line that the journal and the journal folder's other small files are
// made of. CRC-32 catches a torn or changed line; SHA-256 names the bytes a run left in a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlisk {

// CRC-32 (IEEE 802.3, as zip and PNG use it).
std::uint32_t Crc32(std::string_view bytes);
// SHA-256 (FIPS 180-4).
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

// One line sealed: the content, a TAB, the content's CRC-32 as 8 lowercase hex digits, an LF.
std::string SealedLine(std::string content);
// A sealed line given without its LF: whether its seal is whole and its CRC holds, and its content.
enum class SealCheck { Ok, Damaged, BadCrc };
SealCheck CheckSeal(std::string_view line, std::string_view& content);
// The content of a sealed line given without its LF; nothing when it is damaged or fails its CRC.
std::optional<std::string_view> UnsealedLine(std::string_view line);

}  // namespace vorlisk
