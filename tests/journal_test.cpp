// The journal's lines written and read back, the damage a reader must recognise, the writer's order,
// the ids, and the CRC-32 and SHA-256 against their standard vectors.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/base/checksum.h"
#include "engine/base/text.h"
#include "engine/journal/journal.h"
#include "engine/journal/journal_store.h"

namespace vorlisk {
namespace {

// Gives the byte payload that StringData produces for a wide string, so the expandable and
// multi-string values below carry the same bytes a string value would. The multi-string caller
// passes an explicit length of 5 so that its embedded NULs are kept.
std::string Utf16(const std::wstring& text) { return StringData(text).bytes; }

// Every value record made here has the box "CheckBox1" and the entry Value. The hand-sealed lines
// in the damage tests begin with "CheckBox1\tvalue" so that they match it. The fourth member of
// the target is the value's name.
JournalRecord ValueRecord(RegistryRoot root, std::wstring path, std::wstring name, TargetState prior, TargetState intended) {
    JournalRecord record;
    record.box = L"CheckBox1";
    record.entry = JournalEntry::Value;
    record.target = {TargetKind::Value, root, std::move(path), std::move(name)};
    record.prior = std::move(prior);
    record.intended = std::move(intended);
    return record;
}

// Builds the non-value entries. Each has the box "CheckBox77", the root HKLM and an empty name. A
// caller that needs another root changes it afterwards, as keyDeleted does.
JournalRecord Other(JournalEntry entry, TargetKind kind, std::wstring path, TargetState prior, TargetState intended) {
    JournalRecord record;
    record.box = L"CheckBox77";
    record.entry = entry;
    record.target = {kind, RegistryRoot::HKLM, std::move(path), L""};
    record.prior = std::move(prior);
    record.intended = std::move(intended);
    return record;
}

// The start time 2026-12-15 08:30:15.123 is the same instant that the pinned header spells as
// 2026-12-15T08:30:15.123Z and that the id tests spell as 20261215-083015-123.
JournalHeader Header() {
    JournalHeader header;
    header.start = {2026, 12, 15, 8, 30, 15, 123};
    header.kind = RunKind::Apply;
    header.build = BuildVariant::X64;
    header.userSid = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    header.boxes = {L"CheckBox1", L"CheckBox12", L"CheckBox144"};
    return header;
}

// Appends to a string and counts flushes in an int, both owned by the caller and held by
// reference. The test can read them after the writer is gone, but they must outlive the sink. With
// writeOk false, Write appends nothing and reports failure, while Flush still counts and succeeds.
class MemorySink : public JournalSink {
public:
    explicit MemorySink(std::string& bytes, int& flushes, bool writeOk = true) : bytes_(bytes), flushes_(flushes), ok_(writeOk) {}
    bool Write(std::string_view bytes) override {
        if (ok_) bytes_ += bytes;
        return ok_;
    }
    // The comma operator bumps the count first, then yields true.
    bool Flush() override { return ++flushes_, true; }

private:
    std::string& bytes_;
    int& flushes_;
    bool ok_;
};

// The exact bytes a whole journal should have: the header line, then each record line in order,
// with nothing between them. It is used both as the writer's expected output and as input for
// ReadJournal.
std::string Journal(const JournalHeader& header, const std::vector<JournalRecord>& records) {
    std::string bytes = FormatHeader(header);
    for (const JournalRecord& record : records) bytes += FormatRecord(record);
    return bytes;
}

// Every kind of line, every registry type, and the characters that need escaping.
std::vector<JournalRecord> AllKindsOfRecords() {
    // Each byte value from 0 to 255 appears once, so the binary round trip covers NUL, control
    // bytes and bytes above 0x7F.
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    // Besides the registry types, these cover an empty value name, a 100000-byte value, a name
    // whose length of 21 is given explicitly so its embedded NUL stays, and prior states that are
    // Unreadable or NotApplicable rather than a value.
    std::vector<JournalRecord> records = {
        ValueRecord(RegistryRoot::HKCU, L"\\Software\\Microsoft\\Internet Explorer\\PhishingFilter", L"EnabledV9",
                    ValueState(DwordData(1)), ValueState(DwordData(0))),
        ValueRecord(RegistryRoot::HKLM, L"\\SOFTWARE\\Ünïcode 键\\tab\there", L"line\r\nends\\and\\backslashes \U0001F600",
                    ValueState(StringData(L"text\twith\ttabs\nand 中文 \U0001F600")), ValueState(StringData(L"Off"))),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"", ValueState({kRegExpandSz, Utf16(L"%SystemRoot%\\x")}), Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"multi", ValueState({kRegMultiSz, Utf16(std::wstring(L"a\0bc\0", 5))}),
                    Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"binary", ValueState({kRegBinary, everyByte}), Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"empty", ValueState({kRegNone, ""}), ValueState({kRegBinary, ""})),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"qword", ValueState({kRegQword, std::string("\1\2\3\4\5\6\7\x08", 8)}),
                    Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"big endian", ValueState({kRegDwordBigEndian, std::string(4, '\0')}),
                    Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"unnamed type", ValueState({17, "xyz"}), Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"long", ValueState({kRegBinary, std::string(100000, '\xA5')}), Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", std::wstring(L"ctrl\x01\x1f\x7f and nul \0 end", 21), Unreadable(),
                    Absent()),
        ValueRecord(RegistryRoot::HKLM, L"\\K", L"not there", NotApplicable(), ValueState(DwordData(-1))),
    };
    // Absent before the run: with the deepest key that existed, none below the root included.
    records.push_back(ValueRecord(RegistryRoot::HKLM, L"\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection",
                                  L"AllowTelemetry", Absent(), ValueState(DwordData(0))));
    // Set after construction. In the pinned line further down it shows up as a trailing "deepest="
    // field after the two states.
    records.back().deepestExistingKey = L"\\SOFTWARE\\Policies\\Microsoft";
    records.push_back(ValueRecord(RegistryRoot::HKCU, L"\\New", L"v", Absent(), ValueState(DwordData(0))));
    // An explicitly empty deepest key is a case of its own, and it too must read back unchanged.
    records.back().deepestExistingKey = L"";
    // A lone surrogate in a name comes back as it was.
    records.push_back(ValueRecord(RegistryRoot::HKLM, L"\\K", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x",
                                  Absent(), Absent()));

    // The delayedStart and running flags of a service line must survive the round trip as well as
    // its two states.
    JournalRecord service = Other(JournalEntry::Service, TargetKind::Service, L"DiagTrack", Word(L"auto"), Word(L"disabled"));
    service.delayedStart = true;
    service.running = true;
    // The rule's name and its first program path both contain ", ", and the path also holds a
    // non-ASCII letter. Reading them back unchanged shows that neither text is split at the comma.
    // The second rule has an empty path and a false last member.
    JournalRecord rules = Other(JournalEntry::Rule, TargetKind::Rule, L"Block, telemetry", Word(L"present"), Absent());
    rules.rules = {{L"out", L"block", L"C:\\Program Files\\A, B\\ä.exe", true}, {L"in", L"allow", L"", false}};
    JournalRecord hosts = Other(JournalEntry::Hosts, TargetKind::Hosts, L"", Absent(), Word(L"present"));
    // The side file is named from the same start time as the header.
    hosts.sideFile = L"20261215-083015-123.hosts";
    hosts.sha256 = Sha256Hex("127.0.0.1 localhost\r\n");
    JournalRecord hostsLeft = Other(JournalEntry::HostsLeft, TargetKind::Hosts, L"", Absent(), Word(L"present"));
    // A hosts-left line carries only a digest, here of the empty input, and no side file.
    hostsLeft.sha256 = Sha256Hex("");
    JournalRecord keyDeleted = Other(JournalEntry::KeyDeleted, TargetKind::Value, L"\\Software\\Gone", Word(L"present"), Absent());
    // Other always sets HKLM, so the deleted key's root is changed here.
    keyDeleted.target.root = RegistryRoot::HKCU;
    records.insert(records.end(), {
        service,
        Other(JournalEntry::Service, TargetKind::Service, L"dmwappushservice", NotApplicable(), Word(L"disabled")),
        Other(JournalEntry::Task, TargetKind::Task, L"\\Microsoft\\Windows\\Application Experience\\ProgramDataUpdater",
              Word(L"enabled"), Word(L"disabled")),
        rules,
        Other(JournalEntry::Rule, TargetKind::Rule, L"No rule yet", Absent(), Word(L"present")),
        hosts,
        hostsLeft,
        Other(JournalEntry::Hibernation, TargetKind::Hibernation, L"", Word(L"on"), Word(L"off")),
        Other(JournalEntry::PackageRemoved, TargetKind::Package, L"Microsoft.BingNews", Word(L"installed"), Absent()),
        Other(JournalEntry::FolderDeleted, TargetKind::Value, L"C:\\ProgramData\\Microsoft\\Diagnosis\\ETLLogs", Word(L"present"), Absent()),
        Other(JournalEntry::FileDeleted, TargetKind::Value, L"C:\\Windows\\Temp\\*.etl", Word(L"present"), Absent()),
        keyDeleted,
        Other(JournalEntry::OneDriveUninstalled, TargetKind::Value, L"", Word(L"installed"), Absent()),
    });
    return records;
}

// Each of the three run kinds is round-tripped, with the header varied to match. The Undo run uses
// the x86 build, and the Restore run names the run it restores and carries no boxes. The test
// checks the whole header, every record in order, that no problem is reported and that no cut last
// line is flagged.
TEST(JournalFormat, EveryKindOfLineReadsBackAsWritten) {
    const std::vector<JournalRecord> records = AllKindsOfRecords();
    for (const RunKind kind : {RunKind::Apply, RunKind::Undo, RunKind::Restore}) {
        JournalHeader header = Header();
        header.kind = kind;
        header.build = kind == RunKind::Undo ? BuildVariant::X86 : BuildVariant::X64;
        // The comma operator lets both assignments sit under the one condition. A restore header
        // must name a run: the damage case "a restore that names no run" rejects one that does
        // not.
        if (kind == RunKind::Restore) header.restores = L"20261214-235959-999", header.boxes.clear();
        const JournalContents read = ReadJournal(Journal(header, records));
        ASSERT_TRUE(read.header.has_value());
        EXPECT_EQ(*read.header, header);
        EXPECT_TRUE(read.problems.empty());
        EXPECT_FALSE(read.cutLastLine);
        ASSERT_EQ(read.records.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(read.records[i], records[i]) << "record " << i;
    }
}

TEST(JournalFormat, LinesAreOneLineEachWithTheirCrc) {
    // The pinned spelling of a header and of a value line; every other line is text without a raw
    // TAB inside a field, CR or LF, ending in its CRC.
    const std::string header = FormatHeader(Header());
    // The fields are the magic, the format version 1, the ISO start time, the run kind, the build,
    // the SID and the boxes joined by commas. The trailing TAB ends one more field that is empty
    // here. The CRC then follows after a further TAB.
    const std::string headerContent =
        "vorlisk-journal\t1\t2026-12-15T08:30:15.123Z\tapply\tx64\tS-1-5-21-1004336348-1177238915-682003330-1001\t"
        "CheckBox1,CheckBox12,CheckBox144\t";
    // Nine bytes hold eight hex digits plus the terminating NUL. "%08x" gives lower-case digits
    // padded with zeros. The CRC covers only the content, not the TAB before it or the LF.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(headerContent));
    EXPECT_EQ(header, headerContent + "\t" + crc + "\n");

    // A worked escape example. Backslashes in the path double, and the raw TAB becomes \t. The
    // name é becomes the UTF-8 bytes C3 A9, CR and LF become \r and \n, and the final backslash
    // doubles. DwordData(1) is spelled as its four data bytes in hex, 01000000.
    JournalRecord value = ValueRecord(RegistryRoot::HKCU, L"\\Software\\Tab\there", L"é\r\n\\", Absent(), ValueState(DwordData(1)));
    value.deepestExistingKey = L"\\Software";
    const std::string line = FormatRecord(value);
    const std::string content = "CheckBox1\tvalue\tHKCU\t\\\\Software\\\\Tab\\there\t\xC3\xA9\\r\\n\\\\\tabsent\t"
                                "REG_DWORD:01000000\tdeepest=\\\\Software";
    std::snprintf(crc, sizeof crc, "%08x", Crc32(content));
    EXPECT_EQ(line, content + "\t" + crc + "\n");

    // A character beyond the BMP is UTF-8 in the line, not two escaped surrogates (UTF-16 on Windows).
    EXPECT_NE(FormatRecord(ValueRecord(RegistryRoot::HKLM, L"\\K", L"\U0001F600", Absent(), Absent())).find("\t\xF0\x9F\x98\x80\t"),
              std::string::npos);

    // Whatever the record, its line holds exactly one LF, as its last byte, and no CR at all.
    for (const JournalRecord& record : AllKindsOfRecords()) {
        const std::string text = FormatRecord(record);
        EXPECT_EQ(text.find('\n'), text.size() - 1);
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

// A journal of a header and three value lines, then damaged in one way.
struct DamageCase {
    // Shown by SCOPED_TRACE, so a failure names the case.
    const char* name;
    // Takes the lines by value, so each case damages its own copy. Index 0 is the header and
    // indices 1 to 3 are the three value lines.
    std::function<std::string(std::vector<std::string> lines)> damage;  // lines with their LF
    // Whether ReadJournal should still return a header.
    bool header;
    // How many records should survive the damage.
    std::size_t records;
    std::vector<JournalProblem> problems;
    // Whether the last line should be reported as cut.
    bool cut;
};

// Appends the correct CRC. A case built with it therefore tests that the content itself is
// refused, not that the checksum is.
std::string Sealed(const std::string& content) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(content));
    return content + "\t" + crc + "\n";
}

// Concatenates lines that already end in their LF back into one journal.
std::string Joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line;
    return bytes;
}

TEST(JournalFormat, DamageIsRecognised) {
    using Kind = JournalProblem::Kind;
    // A bad middle line is dropped and reported, and the lines after it still read, leaving two
    // records. A bad header gives no header, yet all three records still read. Damage to the last
    // line, l[3], including a wrong CRC there, is treated as a torn write: it is flagged as cut,
    // with no problem listed. Flipping byte 12 changes a character inside the content, so the CRC
    // no longer matches. Toggling the last hex digit between '0' and '1' always yields a different
    // digit.
    const std::vector<DamageCase> cases = {
        {"intact", [](auto l) { return Joined(l); }, true, 3, {}, false},
        {"a changed byte in a line", [](auto l) { l[1][12] ^= 1; return Joined(l); }, true, 2, {{2, Kind::BadCrc}}, false},
        {"a changed CRC", [](auto l) { l[2][l[2].size() - 2] = l[2][l[2].size() - 2] == '0' ? '1' : '0'; return Joined(l); },
         true, 2, {{3, Kind::BadCrc}}, false},
        {"a CRC that is not hex", [](auto l) { l[2].replace(l[2].size() - 9, 8, "zzzzzzzz"); return Joined(l); },
         true, 2, {{3, Kind::Damaged}}, false},
        {"no CRC at all", [](auto l) { l[1] = "CheckBox1\tvalue\n"; return Joined(l); }, true, 2, {{2, Kind::Damaged}}, false},
        {"an unknown kind of line, CRC right", [](auto l) { l[1] = Sealed("CheckBox1\tvalve\tHKLM\t\\\\K\tv\tabsent\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"too few fields", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\tv\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"an unknown extra", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\tv\tabsent\tabsent\tcolour=red"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"upper-case hex data", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\tv\tREG_BINARY:AB\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"a named type by its number", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\tv\tREG_4:00000000\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"invalid UTF-8 in a name", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\t\xC3(\tabsent\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"an unknown escape", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\ta\\qb\tabsent\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"a CR inside a line", [](auto l) { l[1] = Sealed("CheckBox1\tvalue\tHKLM\t\\\\K\ta\rb\tabsent\tabsent"); return Joined(l); },
         true, 2, {{2, Kind::Damaged}}, false},
        {"another magic", [](auto l) { l[0] = Sealed("vorlisk-jornal\t1\t2026-12-15T08:30:15.123Z\tapply\tx64\tS-1-5-18\t\t"); return Joined(l); },
         false, 3, {{1, Kind::BadHeader}}, false},
        {"a later format version", [](auto l) { l[0] = Sealed("vorlisk-journal\t2\t2026-12-15T08:30:15.123Z\tapply\tx64\tS-1-5-18\t\t"); return Joined(l); },
         false, 3, {{1, Kind::BadHeader}}, false},
        {"an unknown kind of run", [](auto l) { l[0] = Sealed("vorlisk-journal\t1\t2026-12-15T08:30:15.123Z\tredo\tx64\tS-1-5-18\t\t"); return Joined(l); },
         false, 3, {{1, Kind::BadHeader}}, false},
        {"an impossible time", [](auto l) { l[0] = Sealed("vorlisk-journal\t1\t2026-13-15T08:30:15.123Z\tapply\tx64\tS-1-5-18\t\t"); return Joined(l); },
         false, 3, {{1, Kind::BadHeader}}, false},
        {"a restore that names no run", [](auto l) { l[0] = Sealed("vorlisk-journal\t1\t2026-12-15T08:30:15.123Z\trestore\tx64\tS-1-5-18\t\t"); return Joined(l); },
         false, 3, {{1, Kind::BadHeader}}, false},
        {"a header with a wrong CRC", [](auto l) { l[0][20] ^= 1; return Joined(l); }, false, 3, {{1, Kind::BadHeader}}, false},
        {"empty", [](auto) { return std::string(); }, false, 0, {{1, Kind::BadHeader}}, false},
        // A run killed while writing: the last line is left out and reported on its own.
        {"last line cut", [](auto l) { l[3].resize(l[3].size() / 2); return Joined(l); }, true, 2, {}, true},
        {"last line without its LF", [](auto l) { l[3].pop_back(); return Joined(l); }, true, 2, {}, true},
        {"zero-filled tail", [](auto l) { return Joined(l) + std::string(512, '\0'); }, true, 3, {}, true},
        {"last line cut, then zeros", [](auto l) { l[3].resize(20); return Joined(l) + std::string(4096, '\0'); }, true, 2, {}, true},
        {"last line with a wrong CRC", [](auto l) { l[3][12] ^= 1; return Joined(l); }, true, 2, {}, true},
        {"a bad line before a cut one", [](auto l) { l[1][12] ^= 1; l[3].resize(10); return Joined(l); },
         true, 1, {{2, Kind::BadCrc}}, true},
    };
    // The undamaged journal: the header and three value lines named a, b and c.
    std::vector<std::string> lines = {FormatHeader(Header())};
    for (const wchar_t* name : {L"a", L"b", L"c"})
        lines.push_back(FormatRecord(ValueRecord(RegistryRoot::HKLM, L"\\Key", name, Absent(), ValueState(DwordData(1)))));
    // Each case starts from the same intact lines, because damage receives a copy.
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalContents read = ReadJournal(c.damage(lines));
        EXPECT_EQ(read.header.has_value(), c.header);
        EXPECT_EQ(read.records.size(), c.records);
        EXPECT_EQ(read.problems, c.problems);
        EXPECT_EQ(read.cutLastLine, c.cut);
    }
}

// Windows stores any 32-bit type: one without a name is written by its number and read back as it
// was, in the middle of a journal and as its last line; `status --steps` spells it the same way.
TEST(JournalFormat, EveryThirtyTwoBitTypeReadsBackAsWritten) {
    // Unnamed types are spelled "REG_" plus the type in decimal, without leading zeros, across the
    // full unsigned 32-bit range. 0x80000001 reads back as 2147483649, not as a negative number.
    // The two data bytes 01 and FE are always spelled in lower case as "01fe".
    const struct {
        std::uint32_t type;
        const char* spelt;
    } cases[] = {
        {12, "REG_12"},
        {999999999, "REG_999999999"},
        {1000000000, "REG_1000000000"},
        {0x80000001, "REG_2147483649"},
        {0xFFFFFFFF, "REG_4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelt);
        const JournalRecord record =
            ValueRecord(RegistryRoot::HKLM, L"\\K", L"v", ValueState({c.type, "\x01\xfe"}), ValueState(DwordData(0)));
        EXPECT_NE(FormatRecord(record).find(std::string("\t") + c.spelt + ":01fe\t"), std::string::npos);
        // The status spelling of a state must match the line's own spelling of the type and data.
        EXPECT_EQ(Spell(record.prior), FromUtf8(c.spelt) + L":01fe");
        // The record is written twice, so it is read once as a middle line and once as the last
        // line.
        const JournalContents read = ReadJournal(Journal(Header(), {record, record}));
        EXPECT_TRUE(read.problems.empty());
        EXPECT_FALSE(read.cutLastLine);
        EXPECT_EQ(read.records, (std::vector<JournalRecord>{record, record}));
    }
}

// Only the writer's own spelling is a type: anything else is a changed line, never another type.
TEST(JournalFormat, ATypeNumberSpeltAnyOtherWayIsADamagedLine) {
    // This intact line follows the bad one. The bad line is therefore not the last line, which
    // would be reported as cut instead of Damaged.
    const std::string good =
        FormatRecord(ValueRecord(RegistryRoot::HKLM, L"\\K", L"v", Absent(), ValueState(DwordData(1))));
    const auto line = [](const char* spelt) {
        return Sealed(std::string("CheckBox1\tvalue\tHKLM\t\\\\K\tv\t") + spelt + ":00\tabsent");
    };
    // REG_12 as the writer spells it is accepted, so any refusal below comes from the spelling
    // alone.
    ASSERT_EQ(ReadJournal(FormatHeader(Header()) + line("REG_12") + good).records.size(), 2u);  // the line itself is fine
    // The list covers numbers past 32 bits, including 2^32 + 12, which would wrap to 12 if
    // truncated. It also covers a leading zero, zero itself, a missing number, a sign, a space, a
    // trailing letter and a lower-case word. Only the single damaged line drops, leaving one
    // record.
    for (const char* spelt : {"REG_4294967296", "REG_4294967308" /* 2^32 + 12 */, "REG_99999999999", "REG_012",
                              "REG_0", "REG_", "REG_+12", "REG_ 12", "REG_12a", "REG_dword"}) {
        SCOPED_TRACE(spelt);
        const JournalContents read = ReadJournal(FormatHeader(Header()) + line(spelt) + good);
        EXPECT_EQ(read.problems, (std::vector<JournalProblem>{{2, JournalProblem::Kind::Damaged}}));
        EXPECT_EQ(read.records.size(), 1u);
    }
}

// Add only buffers. The sink is opened lazily, on the first Flush that has a record to write, and
// it receives the header together with the pending lines. A Flush with nothing new calls neither
// Write nor the sink's Flush, so the counts stay at one open and two flushes.
TEST(JournalWriter, OpensAtTheFirstRecordAndWritesEachFlushOnce) {
    std::string bytes;
    int flushes = 0, opens = 0;
    JournalWriter writer(Header(), [&]() -> std::unique_ptr<JournalSink> {
        ++opens;
        return std::make_unique<MemorySink>(bytes, flushes);
    });
    // Nothing to write: no journal.
    EXPECT_TRUE(writer.Flush());
    // With nothing added, Flush succeeds without opening a sink, so a run that changes nothing
    // leaves no journal file.
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(writer.Opened());

    const JournalRecord a = ValueRecord(RegistryRoot::HKLM, L"\\K", L"a", Absent(), ValueState(DwordData(1)));
    const JournalRecord b = ValueRecord(RegistryRoot::HKLM, L"\\K", L"b", ValueState(DwordData(3)), ValueState(DwordData(1)));
    writer.Add(a);
    EXPECT_TRUE(bytes.empty()) << "nothing reaches the sink before Flush";
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(bytes, FormatHeader(Header()) + FormatRecord(a));
    EXPECT_EQ(flushes, 1);
    writer.Add(b);
    EXPECT_TRUE(writer.Flush());
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(bytes, Journal(Header(), {a, b}));
}

// Once opening or writing has failed, every later Flush reports failure.
TEST(JournalWriter, AJournalThatCannotBeWrittenStaysFailed) {
    const JournalRecord a = ValueRecord(RegistryRoot::HKLM, L"\\K", L"a", Absent(), ValueState(DwordData(1)));
    {
        int opens = 0;
        JournalWriter writer(Header(), [&]() -> std::unique_ptr<JournalSink> { return ++opens, nullptr; });
        writer.Add(a);
        EXPECT_FALSE(writer.Flush());
        writer.Add(a);
        EXPECT_FALSE(writer.Flush());
        // The factory is called only once, even though a second record was added after the failed
        // open.
        EXPECT_EQ(opens, 1);
    }
    {
        std::string bytes;
        int flushes = 0;
        JournalWriter writer(Header(), [&]() -> std::unique_ptr<JournalSink> {
            return std::make_unique<MemorySink>(bytes, flushes, false);
        });
        writer.Add(a);
        EXPECT_FALSE(writer.Flush());
        EXPECT_FALSE(writer.Flush());
        // A failed Write stops the writer before the sink's Flush is called.
        EXPECT_EQ(flushes, 0);
    }
}

// The next id is the later of now and one millisecond after the newest id found among .journal and
// .hosts names. This keeps ids increasing when the clock goes back. Carries run through seconds,
// minutes, hours, days and years, and include 29 February in a leap year. Names with any other
// extension, like the later .bak, are ignored.
TEST(JournalIds, TheNextIdIsNowOrJustAfterTheNewest) {
    const JournalTime now{2026, 12, 15, 8, 30, 15, 123};
    const struct {
        const char* name;
        std::vector<std::wstring> names;
        const wchar_t* id;
    } cases[] = {
        {"an empty folder", {}, L"20261215-083015-123"},
        {"older runs", {L"20261214-000000-000.journal", L"20261215-083015-122.journal"}, L"20261215-083015-123"},
        {"a run in the same millisecond", {L"20261215-083015-123.journal"}, L"20261215-083015-124"},
        {"the clock set back an hour", {L"20261215-093015-123.journal"}, L"20261215-093015-124"},
        {"across a second, a minute, an hour", {L"20261215-095959-999.journal"}, L"20261215-100000-000"},
        {"across a year", {L"20261231-235959-999.journal"}, L"20270101-000000-000"},
        {"across February of a leap year", {L"20280228-235959-999.journal"}, L"20280229-000000-000"},
        {"a side file whose journal was never written", {L"20261216-000000-000.hosts"}, L"20261216-000000-001"},
        {"other files do not count", {L"run.lock", L"20271215-083015-123.bak", L"restore-point.pending"},
         L"20261215-083015-123"},
    };
    // Each expected id is compared in its text form.
    for (const auto& c : cases) EXPECT_EQ(JournalId(NextJournalId(now, c.names)), c.id) << c.name;
}

// An id is the start time as YYYYMMDD-HHMMSS-mmm, with every field zero-padded. ParseJournalId
// accepts a bare id or one ending in ".journal". It refuses a wrong length, month 13, hour 24, the
// wrong separator, a non-digit or full-width digit, a doubled extension and the .hosts name.
TEST(JournalIds, NamedByTheStartTime) {
    const JournalTime start{2026, 12, 15, 8, 30, 15, 123};
    EXPECT_EQ(JournalId(start), L"20261215-083015-123");
    EXPECT_EQ(JournalFileName(start), L"20261215-083015-123.journal");
    EXPECT_EQ(HostsSideFileName(start), L"20261215-083015-123.hosts");
    EXPECT_EQ(IsoTime(start), L"2026-12-15T08:30:15.123Z");
    EXPECT_EQ(JournalId({2027, 1, 2, 3, 4, 5, 6}), L"20270102-030405-006");
    EXPECT_EQ(ParseJournalId(L"20261215-083015-123.journal"), start);
    EXPECT_EQ(ParseJournalId(L"20261215-083015-123"), start);
    for (const wchar_t* name : {L"", L"20261215-083015-12", L"20261215-083015-1234", L"20261315-083015-123",
                                L"20261215-243015-123", L"20261215_083015-123", L"2026121x-083015-123",
                                L"20261215-083015-123.journal.bak", L"20261215-083015-123.hosts", L"２0261215-083015-123"})
        EXPECT_FALSE(ParseJournalId(name).has_value()) << ToUtf8(name);
}

// An empty input gives 0. The other two inputs are widely used CRC-32 check values.
TEST(Checksums, Crc32StandardVectors) {
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Checksums, Sha256StandardVectors) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding needs a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The failure message gives the input's size rather than its bytes, since one input is a
    // million bytes long.
    for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

}  // namespace
}  // namespace vorlisk
