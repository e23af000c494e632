#include "engine/hosts/hosts_block.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/text.h"
#include "engine/hosts/byte_scan.h"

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
// byte, which is kept at the very end. All three view the caller's bytes. Positions in the text
// count code units.
struct HostsFile {
    Encoding encoding = Encoding::Bytes;
    std::size_t width = 1;  // bytes a code unit
    std::string_view mark;
    std::string_view text;
    std::string_view strayByte;

    std::size_t Units() const { return text.size() / width; }

    std::uint32_t UnitAt(std::size_t i) const {
        const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])); };
        switch (encoding) {
            case Encoding::Utf16Le: return byte(2 * i) | byte(2 * i + 1) << 8;
            case Encoding::Utf16Be: return byte(2 * i) << 8 | byte(2 * i + 1);
            default: return byte(i);
        }
    }

    // The text of code units [from, to).
    std::string_view Slice(std::size_t from, std::size_t to) const { return text.substr(from * width, (to - from) * width); }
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
    if (file.encoding == Encoding::Utf16Le || file.encoding == Encoding::Utf16Be) {
        file.width = 2;
        if (bytes.size() % 2 != 0) {
            file.strayByte = bytes.substr(bytes.size() - 1);
            bytes.remove_suffix(1);
        }
    }
    file.text = bytes;
    return file;
}

// ASCII text in the file's encoding.
std::string Encode(std::string_view ascii, const HostsFile& file) {
    std::string out;
    out.reserve(ascii.size() * file.width);
    for (char c : ascii) {
        if (file.encoding == Encoding::Utf16Be) out += '\0';
        out += c;
        if (file.encoding == Encoding::Utf16Le) out += '\0';
    }
    return out;
}

// One line, in code units: its text is [begin, end); the next line starts at next. Its line end is
// CR LF already (crlf), or a lone CR or LF, or, on the last line only, missing.
struct Line {
    std::size_t begin = 0, end = 0, next = 0;
    bool crlf = false;

    // Code units that writing the line with CR LF adds.
    std::size_t Widening() const { return crlf ? 0 : 2 - (next - end); }
};

// The lines from code unit `from` on (a line start), split at CR LF, CR or LF; no empty line after
// a final line end.
class LineReader {
public:
    LineReader(const HostsFile& file, std::size_t from) : file_(file), units_(file.Units()), at_(from) {}

    bool Next(Line& line) {
        if (at_ >= units_) return false;
        std::size_t i = at_;
        if (file_.width == 1) {  // the usual file: a plain byte loop
            const char* bytes = file_.text.data();
            while (i < units_ && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        } else {
            while (i < units_ && file_.UnitAt(i) != '\r' && file_.UnitAt(i) != '\n') ++i;
        }
        line.begin = at_;
        line.end = i;
        line.crlf = i + 1 < units_ && file_.UnitAt(i) == '\r' && file_.UnitAt(i + 1) == '\n';
        line.next = line.crlf ? i + 2 : std::min(i + 1, units_);
        at_ = line.next;
        return true;
    }

private:
    const HostsFile& file_;
    std::size_t units_;
    std::size_t at_;
};

// Hands over the lines in [from, to) (both line starts, or the end), each ending with CR LF.
// `widening` is what those lines' Widening adds up to: when it is 0 they are in that form already.
void AppendLines(ByteSink& out, const HostsFile& file, std::size_t from, std::size_t to, std::size_t widening) {
    std::size_t copied = from;  // handed over in runs from here up to a line end that is not CR LF
    if (widening > 0) {
        const std::string lineEnd = Encode("\r\n", file);
        LineReader lines(file, from);
        for (Line line; widening > 0 && lines.Next(line);) {
            if (line.crlf) continue;
            if (line.end > copied) out.Append(file.Slice(copied, line.end));
            out.Append(lineEnd);
            copied = line.next;
            widening -= line.Widening();
        }
    }
    if (to > copied) out.Append(file.Slice(copied, to));
}

// The whole line equals the ASCII text, ASCII letters compared without regard to case.
bool LineEquals(const HostsFile& file, const Line& line, std::string_view ascii) {
    if (line.end - line.begin != ascii.size()) return false;
    if (file.width == 1) return EqualsIgnoringAsciiCase(file.Slice(line.begin, line.end), ascii);
    std::u32string units(ascii.size(), U'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = file.UnitAt(line.begin + i);
    return EqualsIgnoringAsciiCase(std::u32string_view(units), ascii);
}

// The block's 144 lines, each followed by CR LF.
std::string BlockText() {
    std::string out;
    for (const std::string& line : HostsBlockLines()) out += line + "\r\n";
    return out;
}

// ---- One-byte text, the usual file: many bytes at a time, no loop per line ----

// The first `c` in `text` from `from` on, or npos.
std::size_t FindByte(std::string_view text, char c, std::size_t from) {
    const std::size_t at = FastestScans().findByte(text, c, from, text.size());
    return at < text.size() ? at : std::string_view::npos;
}

// What writing the lines of [from, to) with CR LF adds (Line::Widening, summed): one for each lone
// CR or LF, two for a last line without a line end. Both ends are line starts or the text's end,
// so that no CR LF straddles them and the sums of neighbouring ranges add up.
std::size_t ByteWidening(std::string_view text, std::size_t from, std::size_t to) {
    if (to <= from) return 0;
    const bool lastIsEnd = text[to - 1] == '\r' || text[to - 1] == '\n';
    return FastestScans().loneLineEnds(text, from, to) + (lastIsEnd ? 0 : 2);
}

// The line that starts at `at` if it equals the ASCII text, letters compared without regard to case.
std::optional<Line> ByteLineAt(std::string_view text, std::size_t at, std::string_view ascii) {
    const std::size_t end = at + ascii.size();
    if (end > text.size() || (end < text.size() && text[end] != '\r' && text[end] != '\n')) return std::nullopt;
    if (!EqualsIgnoringAsciiCase(text.substr(at, ascii.size()), ascii)) return std::nullopt;
    Line line{at, end, end, false};
    line.crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
    line.next = line.crlf ? end + 2 : std::min(end + 1, text.size());
    return line;
}

// ---- Any encoding ----

// The marker holds no line end, so it occurs in the lines joined with CR LF exactly where it
// occurs, at a code-unit boundary, in the file's own text.
bool HoldsBeginMarker(const HostsFile& file) {
    const std::string marker = Encode(kHostsBeginMarker, file);
    if (file.width == 1) {
        for (std::size_t at = FindByte(file.text, marker[0], 0); at != std::string_view::npos;
             at = FindByte(file.text, marker[0], at + 1))
            if (file.text.substr(at, marker.size()) == marker) return true;
        return false;
    }
    for (std::size_t at = file.text.find(marker); at != std::string_view::npos; at = file.text.find(marker, at + 1))
        if (at % file.width == 0) return true;
    return false;
}

// What writing the lines of [from, to) with CR LF adds; both are line starts or the end.
std::size_t Widening(const HostsFile& file, std::size_t from, std::size_t to) {
    if (file.width == 1) return ByteWidening(file.text, from, to);
    std::size_t widening = 0;
    LineReader lines(file, from);
    for (Line line; lines.Next(line) && line.begin < to;) widening += line.Widening();
    return widening;
}

bool Add(const HostsFile& file, ByteSink& out) {
    if (HoldsBeginMarker(file)) return false;

    const std::size_t widening = Widening(file, 0, file.Units());

    const std::string block = Encode(BlockText(), file);
    out.Open(file.mark.size() + file.text.size() + widening * file.width + block.size() + file.strayByte.size());
    out.Append(file.mark);
    AppendLines(out, file, 0, file.Units(), widening);
    out.Append(block);
    out.Append(file.strayByte);
    return true;
}

// The first line equal to each marker, ASCII case ignored.
struct MarkerLines {
    std::optional<Line> begin, end;
};

MarkerLines FindMarkerLines(const HostsFile& file) {
    MarkerLines found;
    const auto match = [&found, &file](const auto& lineAt) {
        if (!found.begin) found.begin = lineAt(kHostsBeginMarker);
        if (!found.end) found.end = lineAt(kHostsEndMarker);
        return found.begin && found.end;
    };
    if (file.width == 1) {
        // Both markers start with '#', which has no other case: only lines that start with it count.
        const std::string_view text = file.text;
        for (std::size_t at = FindByte(text, '#', 0); at != std::string_view::npos; at = FindByte(text, '#', at + 1)) {
            if (at > 0 && text[at - 1] != '\r' && text[at - 1] != '\n') continue;  // not at a line start
            if (match([&](std::string_view marker) { return ByteLineAt(text, at, marker); })) break;
        }
        return found;
    }
    LineReader lines(file, 0);
    for (Line line; lines.Next(line);) {
        const auto lineAt = [&](std::string_view marker) {
            return LineEquals(file, line, marker) ? std::optional<Line>(line) : std::nullopt;
        };
        if (match(lineAt)) break;
    }
    return found;
}

bool Remove(const HostsFile& file, ByteSink& out) {
    // The first line equal to each marker (the first end marker, above the begin marker or below
    // it), and the widening before, within and after the range.
    const auto [begin, end] = FindMarkerLines(file);
    if (!begin || !end || end->begin == 0) return false;  // no marker, or the end marker first
    // One pass in three ranges, split where the block starts and where it ends, in either order.
    const std::size_t first = std::min(begin->begin, end->next), second = std::max(begin->begin, end->next);
    const std::size_t head = Widening(file, 0, first), middle = Widening(file, first, second);
    const std::size_t widening = head + middle + Widening(file, second, file.Units());
    const std::size_t wideningBeforeBegin = begin->begin == first ? head : head + middle;
    const std::size_t wideningThroughEnd = end->next == first ? head : head + middle;

    const std::size_t units = file.Units();
    if (end->begin < begin->begin) {  // an end marker above the begin marker: rewritten as it is
        out.Open(file.mark.size() + (units + widening) * file.width + file.strayByte.size());
        out.Append(file.mark);
        AppendLines(out, file, 0, units, widening);
    } else {
        const std::size_t kept = units - (end->next - begin->begin);
        const std::size_t keptWidening = widening - (wideningThroughEnd - wideningBeforeBegin);
        out.Open(file.mark.size() + (kept + keptWidening) * file.width + file.strayByte.size());
        out.Append(file.mark);
        AppendLines(out, file, 0, begin->begin, wideningBeforeBegin);
        AppendLines(out, file, end->next, units, widening - wideningThroughEnd);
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

bool HoldsHostsBlock(std::string_view fileBytes) { return HoldsBeginMarker(Split(fileBytes)); }

bool AddHostsBlockToFile(std::string_view fileBytes, ByteSink& out) {
    return Add(Split(fileBytes), out);
}

bool RemoveHostsBlockFromFile(std::string_view fileBytes, ByteSink& out) {
    return Remove(Split(fileBytes), out);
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
