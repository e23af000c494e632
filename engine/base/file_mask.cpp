/*
 * Matches a whole name against a mask in one greedy scan. The scan remembers the last "*" it met,
 * and on a mismatch it goes back to that star, letting it swallow one more name character. A set
 * is parsed afresh by MatchSet each time the scan reaches it.
 */
#include "engine/base/file_mask.h"

#include "engine/base/text.h"

namespace vorlisk {

namespace {

// Matches c against the set that starts after "[" at mask[pos]; returns the index after "]",
// or npos when the set is not closed.
std::size_t MatchSet(std::wstring_view mask, std::size_t pos, wchar_t c, bool& matched) {
    // A "!" straight after "[" inverts the set.
    bool negate = false;
    if (pos < mask.size() && mask[pos] == L'!') {
        negate = true;
        ++pos;
    }
    bool inSet = false;
    bool first = true;
    // A "]" in the first place is a member, not the end: "[]a]" holds "]" and "a".
    while (pos < mask.size() && (mask[pos] != L']' || first)) {
        first = false;
        wchar_t low = AsciiLower(mask[pos]);
        wchar_t high = low;
        // "x-y" is a range unless "]" follows the "-", so "[a-]" holds "a" and "-". Both ends are
        // lowered, so "[A-Z]" tests a to z.
        if (pos + 2 < mask.size() && mask[pos + 1] == L'-' && mask[pos + 2] != L']') {
            high = AsciiLower(mask[pos + 2]);
            pos += 2;
        }
        const wchar_t lc = AsciiLower(c);
        if (lc >= low && lc <= high) inSet = true;
        ++pos;
    }
    // The end of the mask was reached without a "]"; matched is left unset.
    if (pos >= mask.size()) return std::wstring_view::npos;
    matched = inSet != negate;
    return pos + 1;
}

}  // namespace

bool MatchesMask(std::wstring_view name, std::wstring_view mask) {
    std::size_t n = 0, m = 0;
    // Here npos means that no "*" has been seen yet.
    std::size_t starMask = std::wstring_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == L'*') {
            // The star first matches nothing; starName records where its span begins.
            starMask = ++m;
            starName = n;
            continue;
        }
        if (m < mask.size()) {
            bool ok = false;
            std::size_t next = m + 1;
            if (mask[m] == L'?') {
                ok = true;
            } else if (mask[m] == L'[') {
                next = MatchSet(mask, m + 1, name[n], ok);
                if (next == std::wstring_view::npos) return false;
            } else {
                ok = AsciiLower(mask[m]) == AsciiLower(name[n]);
            }
            if (ok) {
                ++n;
                m = next;
                continue;
            }
        }
        // This is reached on a mismatch, or when the mask has run out while the name goes on.
        if (starMask == std::wstring_view::npos) return false;
        // The scan retries just past the star, with the star covering one more character. For "ab"
        // against "*b": "b" fails on "a", so the star takes "a" and "b" then matches "b".
        m = starMask;
        n = ++starName;
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    // Trailing stars were skipped just above, so "a" matches "a**".
    return m == mask.size();
}

}  // namespace vorlisk
