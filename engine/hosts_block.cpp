#include "engine/hosts_block.h"

#include <cstdint>

namespace vorlisk {

const std::array<std::string_view, 69> kTelemetryHosts = {
    "a-0001.a-msedge.net",
    "a-0002.a-msedge.net",
    "a-0003.a-msedge.net",
    "a-0004.a-msedge.net",
    "a-0005.a-msedge.net",
    "a-0006.a-msedge.net",
    "a-0007.a-msedge.net",
    "a-0008.a-msedge.net",
    "a-0009.a-msedge.net",
    "a-msedge.net",
    "a.ads1.msn.com",
    "a.ads2.msn.com",
    "ac3.msn.com",
    "ads.msn.com",
    "ads1.msads.net",
    "ads1.msn.com",
    "b.ads1.msn.com",
    "browser.events.data.msn.com",
    "choice.microsoft.com",
    "choice.microsoft.com.nsatc.net",
    "compatexchange.cloudapp.net",
    "corpext.msitadfs.glbdns2.microsoft.com",
    "df.telemetry.microsoft.com",
    "diagnostics.support.microsoft.com",
    "fe2.update.microsoft.com.akadns.net",
    "feedback.microsoft-hohm.com",
    "feedback.search.microsoft.com",
    "feedback.windows.com",
    "i1.services.social.microsoft.com",
    "i1.services.social.microsoft.com.nsatc.net",
    "kmwatsonc.events.data.microsoft.com",
    "live.rads.msn.com",
    "msftncsi.com",
    "oca.telemetry.microsoft.com",
    "oca.telemetry.microsoft.com.nsatc.net",
    "preview.msn.com",
    "rad.live.com",
    "rad.msn.com",
    "redir.metaservices.microsoft.com",
    "reports.wes.df.telemetry.microsoft.com",
    "services.wes.df.telemetry.microsoft.com",
    "settings-sandbox.data.microsoft.com",
    "settings-win.data.microsoft.com",
    "sqm.df.telemetry.microsoft.com",
    "sqm.telemetry.microsoft.com",
    "sqm.telemetry.microsoft.com.nsatc.net",
    "statsfe1.ws.microsoft.com",
    "statsfe2.update.microsoft.com.akadns.net",
    "statsfe2.ws.microsoft.com",
    "survey.watson.microsoft.com",
    "telecommand.telemetry.microsoft.com",
    "telecommand.telemetry.microsoft.com.nsatc.net",
    "telemetry.appex.bing.net",
    "telemetry.appex.bing.net:443",
    "telemetry.microsoft.com",
    "telemetry.urs.microsoft.com",
    "umwatsonc.events.data.microsoft.com",
    "v10.events.data.microsoft.com",
    "v20.events.data.microsoft.com",
    "vortex-sandbox.data.microsoft.com",
    "vortex-win.data.microsoft.com",
    "vortex.data.microsoft.com",
    "watson.live.com",
    "watson.microsoft.com",
    "watson.ppe.telemetry.microsoft.com",
    "watson.telemetry.microsoft.com",
    "watson.telemetry.microsoft.com.nsatc.net",
    "wes.df.telemetry.microsoft.com",
    "www.msftncsi.com",
};

namespace {

enum class Encoding { Bytes, Utf8, Utf16Le, Utf16Be };

// The file as lines of raw bytes in its own encoding, without their line ends. The lines view the
// bytes given to Load (which must outlive the document) or the document's own added text: a file
// of a million lines then costs no million allocations.
struct HostsDocument {
    Encoding encoding = Encoding::Bytes;
    std::vector<std::string_view> lines;
    std::string_view strayByte;  // the last byte of a UTF-16 file of odd length, kept at the end
    std::vector<std::string> added;  // lines added to the file; reserved up front, never reallocated
};

std::string_view ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "\xEF\xBB\xBF";
        case Encoding::Utf16Le: return "\xFF\xFE";
        case Encoding::Utf16Be: return "\xFE\xFF";
        case Encoding::Bytes: break;
    }
    return {};
}

std::size_t UnitWidth(Encoding encoding) {
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ? 2 : 1;
}

std::uint32_t UnitAt(std::string_view bytes, std::size_t index, Encoding encoding) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    switch (encoding) {
        case Encoding::Utf16Le: return byte(2 * index) | byte(2 * index + 1) << 8;
        case Encoding::Utf16Be: return byte(2 * index) << 8 | byte(2 * index + 1);
        default: return byte(index);
    }
}

// ASCII text in the document's encoding.
std::string Encode(std::string_view ascii, Encoding encoding) {
    if (UnitWidth(encoding) == 1) return std::string(ascii);
    std::string out;
    out.reserve(2 * ascii.size());
    for (char c : ascii) {
        if (encoding == Encoding::Utf16Be) out += '\0';
        out += c;
        if (encoding == Encoding::Utf16Le) out += '\0';
    }
    return out;
}

HostsDocument Load(std::string_view bytes) {
    HostsDocument document;
    for (Encoding candidate : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
        if (bytes.starts_with(ByteOrderMark(candidate))) {
            document.encoding = candidate;
            bytes.remove_prefix(ByteOrderMark(candidate).size());
            break;
        }
    }
    const std::size_t width = UnitWidth(document.encoding);
    if (bytes.size() % width != 0) {
        document.strayByte = bytes.substr(bytes.size() - 1);
        bytes.remove_suffix(1);
    }
    const std::size_t units = bytes.size() / width;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = UnitAt(bytes, i, document.encoding);
        if (unit != '\r' && unit != '\n') continue;
        document.lines.emplace_back(bytes.substr(lineStart * width, (i - lineStart) * width));
        if (unit == '\r' && i + 1 < units && UnitAt(bytes, i + 1, document.encoding) == '\n') ++i;
        lineStart = i + 1;
    }
    if (lineStart < units) document.lines.emplace_back(bytes.substr(lineStart * width));
    return document;
}

std::string Save(const HostsDocument& document) {
    const std::string lineEnd = Encode("\r\n", document.encoding);
    std::size_t size = ByteOrderMark(document.encoding).size() + document.strayByte.size();
    for (std::string_view line : document.lines) size += line.size() + lineEnd.size();
    std::string out;
    out.reserve(size);
    out += ByteOrderMark(document.encoding);
    for (std::string_view line : document.lines) {
        out += line;
        out += lineEnd;
    }
    out += document.strayByte;
    return out;
}

char AsciiLower(std::uint32_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The whole line equals the ASCII text, ASCII letters compared without regard to case.
bool LineEquals(std::string_view line, std::string_view ascii, Encoding encoding) {
    const std::size_t width = UnitWidth(encoding);
    if (line.size() != ascii.size() * width) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const std::uint32_t unit = UnitAt(line, i, encoding);
        if (unit > 0x7F || AsciiLower(unit) != AsciiLower(static_cast<unsigned char>(ascii[i]))) return false;
    }
    return true;
}

// Exact substring, at a character boundary. The marker holds no line break, so a match in the
// file's whole text always lies within one line.
bool LineContains(std::string_view line, std::string_view encodedText, std::size_t width) {
    for (std::size_t at = line.find(encodedText); at != std::string_view::npos; at = line.find(encodedText, at + 1))
        if (at % width == 0) return true;
    return false;
}

long FindLine(const HostsDocument& document, std::string_view ascii) {
    for (std::size_t i = 0; i < document.lines.size(); ++i)
        if (LineEquals(document.lines[i], ascii, document.encoding)) return static_cast<long>(i);
    return -1;
}

}  // namespace

std::vector<std::string> HostsBlockLines() {
    std::vector<std::string> lines = {"", "", std::string(kHostsBeginMarker)};
    for (std::string_view host : kTelemetryHosts) lines.push_back("0.0.0.0 " + std::string(host));
    for (std::string_view host : kTelemetryHosts) lines.push_back(":: " + std::string(host));
    lines.push_back(std::string(kHostsEndMarker));
    lines.push_back("");
    lines.push_back("");
    return lines;
}

std::optional<std::string> AddHostsBlockToFile(std::string_view fileBytes) {
    HostsDocument document = Load(fileBytes);
    const std::string marker = Encode(kHostsBeginMarker, document.encoding);
    for (std::string_view line : document.lines)
        if (LineContains(line, marker, UnitWidth(document.encoding))) return std::nullopt;
    const std::vector<std::string> block = HostsBlockLines();
    document.added.reserve(block.size());
    for (const std::string& line : block) document.lines.push_back(document.added.emplace_back(Encode(line, document.encoding)));
    return Save(document);
}

std::optional<std::string> RemoveHostsBlockFromFile(std::string_view fileBytes) {
    HostsDocument document = Load(fileBytes);
    const long begin = FindLine(document, kHostsBeginMarker);
    const long end = FindLine(document, kHostsEndMarker);
    if (begin < 0 || end <= 0) return std::nullopt;
    if (end >= begin) document.lines.erase(document.lines.begin() + begin, document.lines.begin() + end + 1);
    return Save(document);
}

}  // namespace vorlisk
