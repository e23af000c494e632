/*
 * Writes and reads the run journal: one sealed header line, then one sealed line per record, each
 * a row of tab-separated fields ending in LF. Text fields are escaped to UTF-8 so that tabs, line
 * ends and lone surrogates survive, and states, times and extras have fixed spellings that the
 * Parse functions accept back exactly. ReadJournal splits the bytes at LF, checks each line's
 * seal, parses the header and then the records, and sorts failures into problems or a cut last
 * line. JournalWriter buffers formatted records and opens its sink on the first Flush that has
 * something to write, putting the header first.
 */
#include "engine/journal/journal.h"

#include <utility>

#include "engine/base/checksum.h"
#include "engine/base/hex.h"
#include "engine/base/text.h"
#include "engine/journal/journal_store.h"

namespace vorlisk {

namespace {

// First field of every header line; ParseHeader rejects any other.
constexpr std::string_view kMagic = "vorlisk-journal";

// ---- numbers ----

// Decimal digits only, exactly as many as given.
std::optional<int> Digits(std::string_view text) {
    // At most nine digits, so the value stays below 10^9 and cannot overflow an int. Leading zeros
    // pass here, which is why ParseHeader also compares the text with the number written back.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Padded(int value, int width) {
    std::string text = std::to_string(value);
    // Only pads: a value wider than width, such as 12345 at width 4, comes out whole.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    // Always yields at least one part. For example, "a\t\tb" split at tabs gives "a", "" and "b";
    // empty text gives one empty part, and a trailing separator gives an empty last part, which
    // ReadJournal uses to tell a finished last line from a cut one.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// ---- text fields ----

// Names and paths can hold any UTF-16 unit, lone surrogates included: every one comes back as it was.
std::string Escape(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = TakeCodePoint(text, i);
        // Tab, CR and LF are escaped because fields are split at tabs and lines at LF; a backslash
        // is doubled so that every escape reads back one way only.
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += HexNumber(c, 2);
        } else if (IsSurrogate(c) || c > 0x10FFFF) {
            out += "\\u";
            out += HexNumber(c, 4);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Strict: an unknown escape, a raw control character or invalid UTF-8 is a damaged line.
std::optional<std::wstring> Unescape(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Only the escapes Escape writes are accepted: a backslash ending the text, an unknown
        // letter, or a short or non-hex digit run rejects the whole field.
        if (b == '\\') {
            if (i + 1 >= text.size()) return std::nullopt;
            const char e = text[i + 1];
            i += 2;
            if (e == '\\') out += L'\\';
            else if (e == 't') out += L'\t';
            else if (e == 'r') out += L'\r';
            else if (e == 'n') out += L'\n';
            else if (e == 'x' || e == 'u') {
                const std::size_t count = e == 'x' ? 2 : 4;
                if (i + count > text.size()) return std::nullopt;
                char32_t c = 0;
                for (std::size_t k = 0; k < count; ++k) {
                    const int d = HexDigit(text[i + k]);
                    if (d < 0) return std::nullopt;
                    c = c << 4 | static_cast<char32_t>(d);
                }
                i += count;
                // The number is appended as one UTF-16 unit, which is how a lone surrogate comes
                // back as it was.
                out += static_cast<wchar_t>(c);
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Escape never writes raw control bytes, so finding one means the line is damaged.
        if (b < 0x20 || b == 0x7F) return std::nullopt;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        const std::optional<Utf8Char> c = DecodeUtf8At(text, i);
        if (!c) return std::nullopt;
        AppendWide(out, c->code);
        i += c->length;
    }
    return out;
}

// ---- states ----

std::string FormatState(const TargetState& state) {
    // Four forms share one field: "?", "n/a", an escaped word, or registry data text. ParseState
    // tells them apart by these exact spellings and by the "REG_" prefix.
    if (state.kind == TargetState::Kind::Unreadable) return "?";
    if (state.kind == TargetState::Kind::NotApplicable) return "n/a";
    if (!state.value) return Escape(state.word);
    return RegistryDataText(*state.value);
}

std::optional<TargetState> ParseState(std::string_view field) {
    if (field == "?") return Unreadable();
    if (field == "n/a") return NotApplicable();
    if (!field.starts_with("REG_")) {
        auto word = Unescape(field);
        // A word state must be non-empty, so an empty field is never a valid state.
        if (!word || word->empty()) return std::nullopt;
        return Word(std::move(*word));
    }
    std::optional<RegistryData> data = ParseRegistryDataText(field);
    if (!data) return std::nullopt;
    return ValueState(std::move(*data));
}

// ---- lines ----

std::string Fields(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        // Comparing addresses rather than text puts a tab before every field but the first, even
        // when field texts repeat.
        if (&field != &fields.front()) line += '\t';
        line += field;
    }
    return line;
}

const char* KindWord(RunKind kind) {
    switch (kind) {
    case RunKind::Apply: return "apply";
    case RunKind::Undo: return "undo";
    case RunKind::Restore: return "restore";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Declared ahead because ParseHeader, above the time helpers, needs it.
std::optional<JournalTime> ParseIso(std::string_view text);

std::optional<JournalHeader> ParseHeader(std::string_view content) {
    const auto fields = Split(content, '\t');
    // Exactly eight fields: magic, version, start time, kind, build, user SID, comma-separated
    // boxes and the id of the restored run.
    if (fields.size() != 8 || fields[0] != kMagic) return std::nullopt;
    JournalHeader header;
    const auto version = Digits(fields[1]);
    // The version must be the current one and be written without leading zeros: "01" parses to 1
    // but fails the text comparison.
    if (!version || *version != kJournalFormatVersion || fields[1] != std::to_string(*version)) return std::nullopt;
    header.version = *version;
    const auto start = ParseIso(fields[2]);
    if (!start) return std::nullopt;
    header.start = *start;
    if (fields[3] == "apply") header.kind = RunKind::Apply;
    else if (fields[3] == "undo") header.kind = RunKind::Undo;
    else if (fields[3] == "restore") header.kind = RunKind::Restore;
    else return std::nullopt;
    if (fields[4] == "x64") header.build = BuildVariant::X64;
    else if (fields[4] == "x86") header.build = BuildVariant::X86;
    else return std::nullopt;
    auto sid = Unescape(fields[5]);
    if (!sid) return std::nullopt;
    header.userSid = std::move(*sid);
    // An empty boxes field means no boxes; otherwise every comma-separated name must unescape to a
    // non-empty name.
    if (!fields[6].empty()) {
        for (const std::string_view box : Split(fields[6], ',')) {
            auto name = Unescape(box);
            if (!name || name->empty()) return std::nullopt;
            header.boxes.push_back(std::move(*name));
        }
    }
    auto restores = Unescape(fields[7]);
    if (!restores) return std::nullopt;
    header.restores = std::move(*restores);
    // A restore run must name the run it restores and no other kind may name one, so a restore
    // with an empty field or an apply with a filled one is refused.
    if ((header.kind == RunKind::Restore) != !header.restores.empty()) return std::nullopt;
    return header;
}

// Every entry kind, searched by ParseRecord to turn the second field back into its JournalEntry.
constexpr JournalEntry kEntries[] = {
    JournalEntry::Value,          JournalEntry::Service,       JournalEntry::Task,        JournalEntry::Rule,
    JournalEntry::Hosts,          JournalEntry::HostsLeft,     JournalEntry::Hibernation, JournalEntry::PackageRemoved,
    JournalEntry::FolderDeleted,  JournalEntry::FileDeleted,   JournalEntry::KeyDeleted,  JournalEntry::OneDriveUninstalled,
};

// Only these two entries carry a registry root in the third field; for every other entry that
// field must be empty.
bool HasRoot(JournalEntry entry) { return entry == JournalEntry::Value || entry == JournalEntry::KeyDeleted; }

// The TargetKind a restorable entry's target has; not-restorable entries keep the default.
TargetKind KindOf(JournalEntry entry) {
    switch (entry) {
    case JournalEntry::Service: return TargetKind::Service;
    case JournalEntry::Task: return TargetKind::Task;
    case JournalEntry::Rule: return TargetKind::Rule;
    case JournalEntry::Hosts:
    case JournalEntry::HostsLeft: return TargetKind::Hosts;
    case JournalEntry::Hibernation: return TargetKind::Hibernation;
    case JournalEntry::PackageRemoved: return TargetKind::Package;
    // Not-restorable entries and Value itself fall here.
    default: return TargetKind::Value;
    }
}

std::string Flag(bool on) { return on ? "1" : "0"; }

std::optional<bool> ParseFlag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

// Accepts whatever HexDigit accepts; empty text passes, so the caller checks the length first.
bool IsLowerHex(std::string_view text) {
    for (const char c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}

std::optional<JournalRecord> ParseRecord(std::string_view content) {
    const auto fields = Split(content, '\t');
    // Seven fixed fields (box, entry, root, path, name, prior and intended state), then any number
    // of key=value extras.
    if (fields.size() < 7) return std::nullopt;
    JournalRecord record;
    auto box = Unescape(fields[0]);
    if (!box || box->empty()) return std::nullopt;
    record.box = std::move(*box);
    bool known = false;
    for (const JournalEntry entry : kEntries) {
        // Matched against the escaped name, the same form FormatRecord writes.
        if (fields[1] == Escape(EntryName(entry))) record.entry = entry, known = true;
    }
    if (!known) return std::nullopt;
    record.target.kind = KindOf(record.entry);
    if (HasRoot(record.entry)) {
        if (fields[2] == "HKLM") record.target.root = RegistryRoot::HKLM;
        else if (fields[2] == "HKCU") record.target.root = RegistryRoot::HKCU;
        else return std::nullopt;
    } else if (!fields[2].empty()) {
        return std::nullopt;
    }
    auto path = Unescape(fields[3]);
    auto name = Unescape(fields[4]);
    auto prior = ParseState(fields[5]);
    auto intended = ParseState(fields[6]);
    if (!path || !name || !prior || !intended) return std::nullopt;
    record.target.path = std::move(*path);
    record.target.name = std::move(*name);
    record.prior = std::move(*prior);
    record.intended = std::move(*intended);
    // Each extra key is accepted only for its own entry kind and, except rule, only once; an
    // unknown, misplaced or repeated key rejects the line.
    for (std::size_t i = 7; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = fields[i].substr(0, equals), value = fields[i].substr(equals + 1);
        if (key == "deepest" && record.entry == JournalEntry::Value && !record.deepestExistingKey) {
            auto deepest = Unescape(value);
            if (!deepest) return std::nullopt;
            record.deepestExistingKey = std::move(*deepest);
        } else if (key == "delayed" && record.entry == JournalEntry::Service && !record.delayedStart) {
            // The assignment stores ParseFlag's result; an empty result means the flag was neither
            // "1" nor "0".
            if (!(record.delayedStart = ParseFlag(value))) return std::nullopt;
        } else if (key == "running" && record.entry == JournalEntry::Service && !record.running) {
            if (!(record.running = ParseFlag(value))) return std::nullopt;
        } else if (key == "rule" && record.entry == JournalEntry::Rule) {
            // direction,action,enabled,program: the program last, as it may hold commas.
            const auto parts = Split(value, ',');
            if (parts.size() < 4) return std::nullopt;
            FirewallRuleRecord rule;
            auto direction = Unescape(parts[0]), action = Unescape(parts[1]);
            const auto enabled = ParseFlag(parts[2]);
            // The program is everything after the third comma, so commas inside it survive. For
            // "in,allow,0,x,y" the first three parts are 2, 5 and 1 long, so programAt is 2+5+1+3
            // = 11 and the program is "x,y".
            const std::size_t programAt = parts[0].size() + parts[1].size() + parts[2].size() + 3;
            auto program = Unescape(value.substr(programAt));
            if (!direction || !action || !enabled || !program) return std::nullopt;
            rule.direction = std::move(*direction);
            rule.action = std::move(*action);
            rule.enabled = *enabled;
            rule.program = std::move(*program);
            record.rules.push_back(std::move(rule));
        } else if (key == "side" && record.entry == JournalEntry::Hosts && record.sideFile.empty()) {
            auto side = Unescape(value);
            if (!side || side->empty()) return std::nullopt;
            record.sideFile = std::move(*side);
        } else if (key == "sha256" && record.sha256.empty() &&
                   (record.entry == JournalEntry::Hosts || record.entry == JournalEntry::HostsLeft)) {
            // A SHA-256 digest in hex is exactly 64 characters.
            if (value.size() != 64 || !IsLowerHex(value)) return std::nullopt;
            record.sha256 = std::string(value);
        } else {
            return std::nullopt;
        }
    }
    return record;
}

// ---- time ----

std::optional<JournalTime> Checked(const JournalTime& t) {
    // Each field is checked only against its own range, and years before 1601 are refused.
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59 || t.millisecond > 999)
        return std::nullopt;
    return t;
}

// Fixed-width fields at fixed places with fixed separators between them.
std::optional<JournalTime> ParseTime(std::string_view text, std::string_view pattern) {
    // Equal lengths make every field fixed-width. Each run of one pattern letter is one field,
    // filled digit by digit: with "hhmmss" and "123456", h gives 12, m gives 34 and s gives 56.
    if (text.size() != pattern.size()) return std::nullopt;
    int values[7] = {};
    int field = -1;
    char last = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == 'Y' || p == 'M' || p == 'D' || p == 'h' || p == 'm' || p == 's' || p == 'f') {
            // The slot follows the order in which letters appear, not which letter it is, so each
            // pattern lists its fields from year down to milliseconds.
            if (p != last) ++field;
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            values[field] = values[field] * 10 + (text[i] - '0');
        } else if (text[i] != p) {
            return std::nullopt;
        }
        last = p;
    }
    return Checked({values[0], values[1], values[2], values[3], values[4], values[5], values[6]});
}

std::optional<JournalTime> ParseIso(std::string_view text) { return ParseTime(text, "YYYY-MM-DDThh:mm:ss.fffZ"); }

std::string IsoText(const JournalTime& t) {
    return Padded(t.year, 4) + "-" + Padded(t.month, 2) + "-" + Padded(t.day, 2) + "T" + Padded(t.hour, 2) + ":" +
           Padded(t.minute, 2) + ":" + Padded(t.second, 2) + "." + Padded(t.millisecond, 3) + "Z";
}

}  // namespace

// ---- public ----

std::wstring JournalId(const JournalTime& t) {
    // For four-digit years every id has the same width, so ids compare as text in time order,
    // which ListRuns sorts on.
    return FromUtf8(Padded(t.year, 4) + Padded(t.month, 2) + Padded(t.day, 2) + "-" + Padded(t.hour, 2) +
                 Padded(t.minute, 2) + Padded(t.second, 2) + "-" + Padded(t.millisecond, 3));
}


std::optional<JournalTime> ParseJournalId(std::wstring_view name) {
    // One journal extension may be stripped, so both a bare id and a file name parse; IsRunId then
    // rejects the file-name form.
    if (name.ends_with(kJournalExtension)) name.remove_suffix(std::wstring_view(kJournalExtension).size());
    std::string ascii;
    for (const wchar_t c : name) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    return ParseTime(ascii, "YYYYMMDD-hhmmss-fff");
}

std::wstring IsoTime(const JournalTime& time) { return FromUtf8(IsoText(time)); }

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March so that a leap day is the last day of its year; January and
    // February count in the year before.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days each, which also holds for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year: m = 3, d = 1 gives (0+2)/5 = 0; m = 4, d = 1 gives (153+2)/5 =
    // 31; m = 1, d = 1 gives (1530+2)/5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t Milliseconds(const JournalTime& t) {
    const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
    // Hours, then minutes, then milliseconds, in 64 bits so that no valid year overflows.
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millisecond;
}

JournalTime FromMilliseconds(std::int64_t ms) {
    // Floor division: -1 ms gives days -1 and rest 86399999, the last millisecond of the day
    // before.
    std::int64_t days = ms / 86400000, rest = ms % 86400000;
    if (rest < 0) rest += 86400000, --days;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March: 0 is March and 9 is December, while 10 and 11 are January and
    // February, which then move to the next year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    return {year, month, day, static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
            static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000)};
}

}  // namespace

JournalTime NextJournalId(const JournalTime& now, const std::vector<std::wstring>& names) {
    // Starts at now and moves to one millisecond after any taken id: if the newest file's id is 5
    // ms ahead of now, the result is that id plus 1 ms.
    std::int64_t next = Milliseconds(now);
    for (const std::wstring& name : names) {
        // A hosts side file carries its run's id too: a journal cut before its first line has none.
        std::wstring_view id = name;
        // Other files are ignored, and so is a name with a matching extension but no valid id.
        if (id.ends_with(kHostsCopyExtension)) id.remove_suffix(std::wstring_view(kHostsCopyExtension).size());
        else if (!id.ends_with(kJournalExtension)) continue;
        if (const auto taken = ParseJournalId(id)) next = std::max(next, Milliseconds(*taken) + 1);
    }
    return FromMilliseconds(next);
}

const wchar_t* EntryName(JournalEntry entry) {
    // These words are written into records and matched back by ParseRecord, so changing one leaves
    // journals already written unreadable.
    switch (entry) {
    case JournalEntry::Value: return L"value";
    case JournalEntry::Service: return L"service";
    case JournalEntry::Task: return L"task";
    case JournalEntry::Rule: return L"rule";
    case JournalEntry::Hosts: return L"hosts";
    case JournalEntry::HostsLeft: return L"hosts-left";
    case JournalEntry::Hibernation: return L"hibernation";
    case JournalEntry::PackageRemoved: return L"package-removed";
    case JournalEntry::FolderDeleted: return L"folder-deleted";
    case JournalEntry::FileDeleted: return L"file-deleted";
    case JournalEntry::KeyDeleted: return L"key-deleted";
    case JournalEntry::OneDriveUninstalled: return L"onedrive-uninstalled";
    }
    return L"?";
}

bool IsRestorable(JournalEntry entry) {
    switch (entry) {
    // Package removals, deletions and the OneDrive uninstall are reported as not restorable.
    case JournalEntry::PackageRemoved:
    case JournalEntry::FolderDeleted:
    case JournalEntry::FileDeleted:
    case JournalEntry::KeyDeleted:
    case JournalEntry::OneDriveUninstalled: return false;
    default: return true;
    }
}

std::string FormatHeader(const JournalHeader& header) {
    std::string boxes;
    for (const std::wstring& box : header.boxes) {
        if (!boxes.empty()) boxes += ',';
        boxes += Escape(box);
    }
    // The version is written by to_string, so ParseHeader's leading-zero check accepts it;
    // ReadJournal verifies the seal with CheckSeal.
    return SealedLine(Fields({std::string(kMagic), std::to_string(header.version), IsoText(header.start),
                          KindWord(header.kind), header.build == BuildVariant::X64 ? "x64" : "x86", Escape(header.userSid),
                          boxes, Escape(header.restores)}));
}

std::string FormatRecord(const JournalRecord& r) {
    // The root field stays empty unless the entry has a root, as ParseRecord requires.
    std::vector<std::string> fields = {Escape(r.box), Escape(EntryName(r.entry)),
                                       !HasRoot(r.entry) ? "" : r.target.root == RegistryRoot::HKLM ? "HKLM" : "HKCU",
                                       Escape(r.target.path), Escape(r.target.name), FormatState(r.prior),
                                       FormatState(r.intended)};
    auto extra = [&fields](const char* key, const std::string& value) { fields.push_back(key + std::string("=") + value); };
    // Extras appear only when set, in a fixed order, and ParseRecord takes them in any order.
    if (r.deepestExistingKey) extra("deepest", Escape(*r.deepestExistingKey));
    if (r.delayedStart) extra("delayed", Flag(*r.delayedStart));
    if (r.running) extra("running", Flag(*r.running));
    // One rule extra per firewall rule, with the program last because ParseRecord splits it that
    // way.
    for (const FirewallRuleRecord& rule : r.rules)
        extra("rule", Escape(rule.direction) + ',' + Escape(rule.action) + ',' + Flag(rule.enabled) + ',' + Escape(rule.program));
    if (!r.sideFile.empty()) extra("side", Escape(r.sideFile));
    if (!r.sha256.empty()) extra("sha256", r.sha256);
    return SealedLine(Fields(fields));
}

JournalContents ReadJournal(std::string_view bytes) {
    JournalContents contents;
    std::vector<std::string_view> lines = Split(bytes, '\n');
    // Text after the last LF is an unfinished line; nothing after it is the usual end.
    const bool unfinished = !lines.back().empty();
    if (!unfinished) lines.pop_back();
    if (lines.empty()) {
        contents.problems.push_back({1, JournalProblem::Kind::BadHeader});
        return contents;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        const bool last = i + 1 == lines.size();
        std::string_view content;
        // An unfinished last line counts as damaged without its seal being checked.
        const SealCheck check = last && unfinished ? SealCheck::Damaged : CheckSeal(lines[i], content);
        if (i == 0) {
            // A bad header is recorded but does not stop the records below from being read.
            if (check == SealCheck::Ok) contents.header = ParseHeader(content);
            if (!contents.header) contents.problems.push_back({number, JournalProblem::Kind::BadHeader});
            continue;
        }
        std::optional<JournalRecord> record;
        if (check == SealCheck::Ok) record = ParseRecord(content);
        if (record) {
            contents.records.push_back(std::move(*record));
        } else if (last) {
            // Only the last line may fail quietly as a cut write; a bad earlier line is a problem,
            // and a CRC mismatch is told apart from other damage.
            contents.cutLastLine = true;
        } else {
            contents.problems.push_back(
                {number, check == SealCheck::BadCrc ? JournalProblem::Kind::BadCrc : JournalProblem::Kind::Damaged});
        }
    }
    return contents;
}

JournalWriter::JournalWriter(JournalHeader header, Opener open) : header_(std::move(header)), open_(std::move(open)) {}

// Only buffers; nothing reaches the file until Flush.
void JournalWriter::Add(const JournalRecord& record) { pending_ += FormatRecord(record); }

bool JournalWriter::Flush() {
    if (failed_) return false;
    // With nothing pending no file is opened, so a run that records nothing leaves no journal.
    if (pending_.empty()) return true;
    if (!sink_) {
        sink_ = open_();
        // A failed open or write sets failed_, after which every Flush returns false at once and
        // pending text is never written.
        if (!sink_) return !(failed_ = true);
        // The header is written once, ahead of the first records and in the same write.
        pending_.insert(0, FormatHeader(header_));
    }
    if (!sink_->Write(pending_) || !sink_->Flush()) return !(failed_ = true);
    pending_.clear();
    return true;
}

}  // namespace vorlisk
