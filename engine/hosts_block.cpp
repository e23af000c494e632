#include "engine/hosts_block.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

std::string_view ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "\xEF\xBB\xBF";
        case Encoding::Utf16Le: return "\xFF\xFE";
        case Encoding::Utf16Be: return "\xFE\xFF";
        case Encoding::Bytes: break;
    }
    return {};
}

// The file split into its byte-order mark, its text and, for UTF-16 of odd length, the stray last
// byte, which is kept at the very end. All three view the caller's bytes.
struct HostsFile {
    Encoding encoding = Encoding::Bytes;
    std::string_view mark;
    std::string_view text;
    std::string_view strayByte;
};

HostsFile Split(std::string_view bytes) {
    HostsFile file;
    for (Encoding candidate : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
        if (bytes.starts_with(ByteOrderMark(candidate))) {
            file.encoding = candidate;
            file.mark = bytes.substr(0, ByteOrderMark(candidate).size());
            bytes.remove_prefix(file.mark.size());
            break;
        }
    }
    if (file.encoding != Encoding::Bytes && file.encoding != Encoding::Utf8 && bytes.size() % 2 != 0) {
        file.strayByte = bytes.substr(bytes.size() - 1);
        bytes.remove_suffix(1);
    }
    file.text = bytes;
    return file;
}

// Code units of a text in one encoding. The encoding is a template argument so that the scans
// below compile to plain byte loops for the usual single-byte files.
template <Encoding E>
struct Units {
    static constexpr std::size_t kWidth = E == Encoding::Utf16Le || E == Encoding::Utf16Be ? 2 : 1;

    explicit Units(std::string_view bytes) : data(bytes.data()), count(bytes.size() / kWidth) {}

    std::uint32_t operator[](std::size_t i) const {
        const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])); };
        if constexpr (E == Encoding::Utf16Le) return byte(2 * i) | byte(2 * i + 1) << 8;
        else if constexpr (E == Encoding::Utf16Be) return byte(2 * i) << 8 | byte(2 * i + 1);
        else return byte(i);
    }

    const char* data;
    std::size_t count;
};

// One line, in code units: its text is [begin, end); the next line starts at next. Its line end is
// CR LF already (crlf), or a lone CR or LF, or, on the last line only, missing.
struct Line {
    std::size_t begin = 0, end = 0, next = 0;
    bool crlf = false;

    // Code units that writing the line with CR LF adds.
    std::size_t Widening() const { return crlf ? 0 : 2 - (next - end); }
};

// The lines from unit `from` on (a line start), split at CR LF, CR or LF; no empty line after a
// final line end.
template <Encoding E>
class LineReader {
public:
    LineReader(Units<E> units, std::size_t from) : units_(units), at_(from) {}

    bool Next(Line& line) {
        if (at_ >= units_.count) return false;
        std::size_t i = at_;
        while (i < units_.count && units_[i] != '\r' && units_[i] != '\n') ++i;
        line.begin = at_;
        line.end = i;
        line.crlf = i + 1 < units_.count && units_[i] == '\r' && units_[i + 1] == '\n';
        line.next = line.crlf ? i + 2 : std::min(i + 1, units_.count);
        at_ = line.next;
        return true;
    }

private:
    Units<E> units_;
    std::size_t at_;
};

// ASCII text in the encoding.
template <Encoding E>
std::string Encode(std::string_view ascii) {
    std::string out;
    out.reserve(ascii.size() * Units<E>::kWidth);
    for (char c : ascii) {
        if constexpr (E == Encoding::Utf16Be) out += '\0';
        out += c;
        if constexpr (E == Encoding::Utf16Le) out += '\0';
    }
    return out;
}

// Appends the lines in [from, to) (both line starts, or the end), each ending with CR LF. `widening`
// is what those lines' Widening adds up to: when it is 0 the bytes are already in that form.
template <Encoding E>
void AppendLines(ByteSink& out, std::string_view text, std::size_t from, std::size_t to, std::size_t widening) {
    constexpr std::size_t w = Units<E>::kWidth;
    if (widening == 0) {
        if (to > from) out.Append(text.substr(from * w, (to - from) * w));
        return;
    }
    const std::string lineEnd = Encode<E>("\r\n");
    LineReader<E> lines(Units<E>(text), from);
    std::size_t copied = from;  // copies run from here up to the next line end that is not CR LF
    for (Line line; widening > 0 && lines.Next(line);) {
        if (line.crlf) continue;
        if (line.end > copied) out.Append(text.substr(copied * w, (line.end - copied) * w));
        out.Append(lineEnd);
        copied = line.next;
        widening -= line.Widening();
    }
    if (copied < to) out.Append(text.substr(copied * w, (to - copied) * w));
}

char AsciiLower(std::uint32_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The whole line equals the ASCII text, ASCII letters compared without regard to case.
template <Encoding E>
bool LineEquals(Units<E> units, const Line& line, std::string_view ascii) {
    if (line.end - line.begin != ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const std::uint32_t unit = units[line.begin + i];
        if (unit > 0x7F || AsciiLower(unit) != AsciiLower(static_cast<unsigned char>(ascii[i]))) return false;
    }
    return true;
}

// The block's 144 lines, each followed by CR LF.
const std::string& BlockText() {
    static const std::string text = [] {
        std::string out;
        for (const std::string& line : HostsBlockLines()) out += line + "\r\n";
        return out;
    }();
    return text;
}

template <Encoding E>
bool Add(const HostsFile& file, ByteSink& out) {
    constexpr std::size_t w = Units<E>::kWidth;
    // The marker holds no line end, so it occurs in the lines joined with CR LF exactly where it
    // occurs, at a code-unit boundary, in the file's own text.
    const std::string marker = Encode<E>(kHostsBeginMarker);
    for (std::size_t at = file.text.find(marker); at != std::string_view::npos; at = file.text.find(marker, at + 1))
        if (at % w == 0) return false;

    const Units<E> units(file.text);
    std::size_t widening = 0;
    LineReader<E> lines(units, 0);
    for (Line line; lines.Next(line);) widening += line.Widening();

    const std::string block = Encode<E>(BlockText());
    out.Open(file.mark.size() + (units.count + widening) * w + block.size() + file.strayByte.size());
    out.Append(file.mark);
    AppendLines<E>(out, file.text, 0, units.count, widening);
    out.Append(block);
    out.Append(file.strayByte);
    return true;
}

template <Encoding E>
bool Remove(const HostsFile& file, ByteSink& out) {
    constexpr std::size_t w = Units<E>::kWidth;
    const Units<E> units(file.text);
    // The first line equal to each marker, and the widening before, within and after the range.
    std::optional<Line> begin, end;
    std::size_t wideningBeforeBegin = 0, wideningThroughEnd = 0, widening = 0;
    LineReader<E> lines(units, 0);
    for (Line line; lines.Next(line);) {
        if (!begin && LineEquals(units, line, kHostsBeginMarker)) {
            begin = line;
            wideningBeforeBegin = widening;
        }
        widening += line.Widening();
        if (!end && LineEquals(units, line, kHostsEndMarker)) {
            end = line;
            wideningThroughEnd = widening;
        }
    }
    if (!begin || !end || end->begin == 0) return false;  // no marker, or the end marker first

    if (end->begin < begin->begin) {  // an end marker above the begin marker: rewritten as it is
        out.Open(file.mark.size() + (units.count + widening) * w + file.strayByte.size());
        out.Append(file.mark);
        AppendLines<E>(out, file.text, 0, units.count, widening);
    } else {
        const std::size_t kept = units.count - (end->next - begin->begin);
        const std::size_t keptWidening = widening - (wideningThroughEnd - wideningBeforeBegin);
        out.Open(file.mark.size() + (kept + keptWidening) * w + file.strayByte.size());
        out.Append(file.mark);
        AppendLines<E>(out, file.text, 0, begin->begin, wideningBeforeBegin);
        AppendLines<E>(out, file.text, end->next, units.count, widening - wideningThroughEnd);
    }
    out.Append(file.strayByte);
    return true;
}

// The new bytes in one string, reserved once at their exact size.
class StringSink final : public ByteSink {
public:
    void Open(std::size_t size) override { bytes.reserve(size); }
    void Append(std::string_view piece) override { bytes += piece; }

    std::string bytes;
};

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

bool AddHostsBlockToFile(std::string_view fileBytes, ByteSink& out) {
    const HostsFile file = Split(fileBytes);
    switch (file.encoding) {
        case Encoding::Utf16Le: return Add<Encoding::Utf16Le>(file, out);
        case Encoding::Utf16Be: return Add<Encoding::Utf16Be>(file, out);
        default: return Add<Encoding::Bytes>(file, out);
    }
}

bool RemoveHostsBlockFromFile(std::string_view fileBytes, ByteSink& out) {
    const HostsFile file = Split(fileBytes);
    switch (file.encoding) {
        case Encoding::Utf16Le: return Remove<Encoding::Utf16Le>(file, out);
        case Encoding::Utf16Be: return Remove<Encoding::Utf16Be>(file, out);
        default: return Remove<Encoding::Bytes>(file, out);
    }
}

std::optional<std::string> AddHostsBlockToFile(std::string_view fileBytes) {
    StringSink out;
    if (!AddHostsBlockToFile(fileBytes, out)) return std::nullopt;
    return std::move(out.bytes);
}

std::optional<std::string> RemoveHostsBlockFromFile(std::string_view fileBytes) {
    StringSink out;
    if (!RemoveHostsBlockFromFile(fileBytes, out)) return std::nullopt;
    return std::move(out.bytes);
}

}  // namespace vorlisk
