// The two scans of one-byte text that the hosts block makes over the whole file: finding a byte and
// counting lone line ends. A hosts file can hold a million lines, so they look at many bytes at a
// time: sixteen with SSE2 (every x86-64 processor), eight with plain 64-bit words otherwise.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlisk {

struct ByteScans {
    // The first `c` in text[from, to), or `to`.
    std::size_t (*findByte)(std::string_view text, char c, std::size_t from, std::size_t to);
    // The CRs not followed by an LF and the LFs not preceded by a CR in text[from, to), looking at
    // no byte outside that range.
    std::size_t (*loneLineEnds)(std::string_view text, std::size_t from, std::size_t to);
};

// Eight bytes at a time, on any processor.
const ByteScans& WordScans();
// Sixteen bytes at a time, or nullptr where the build's target has no SSE2.
const ByteScans* VectorScans();
// The fastest of the two that the build can use.
const ByteScans& FastestScans();

}  // namespace vorlisk
