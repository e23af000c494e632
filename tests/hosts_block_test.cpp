// The hosts-file block as operations on the file's bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/hosts/hosts_block.h"

namespace vorlisk {
namespace {

// Kept as std::string so that the test cases can join them with + to other text.
const std::string kBegin(kHostsBeginMarker);
const std::string kEnd(kHostsEndMarker);

// Lines joined with CR LF after each, as every save writes them.
std::string Crlf(const std::vector<std::string>& lines) {
    // Every line, the last one included, gets CR LF, so {"a"} gives "a\r\n" and an empty list
    // gives "".
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ASCII only: each byte becomes one code unit with a zero byte before it for big-endian and after
// it for little-endian, so "a" becomes "\0a" or "a\0".
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

TEST(TelemetryHosts, SixtyNineDistinctNamesInCharacterCodeOrder) {
    EXPECT_EQ(kTelemetryHosts.size(), 69u);
    // On sorted names, adjacent_find finds any duplicate, so these two checks together prove the
    // 69 names distinct.
    EXPECT_TRUE(std::is_sorted(kTelemetryHosts.begin(), kTelemetryHosts.end()));
    EXPECT_EQ(std::adjacent_find(kTelemetryHosts.begin(), kTelemetryHosts.end()), kTelemetryHosts.end());
    for (std::string_view host : kTelemetryHosts) {
        EXPECT_FALSE(host.empty());
        // With no blank, line end or '#', each name stays one field of a hosts line and cannot
        // start a comment.
        EXPECT_EQ(host.find_first_of(" \t\r\n#"), std::string_view::npos) << host;
    }
}

TEST(TelemetryHosts, ExactlyOneHostRepeatsWithPort443RightAfterItself) {
    int withPort = 0;
    for (std::size_t i = 0; i < kTelemetryHosts.size(); ++i) {
        const std::string_view host = kTelemetryHosts[i];
        // Only a name with a colon is the port variant.
        if (host.find(':') == std::string_view::npos) continue;
        ++withPort;
        ASSERT_TRUE(host.ends_with(":443")) << host;
        // Checked before kTelemetryHosts[i - 1] is read below; a plain name that is a prefix sorts
        // before the name with ":443", so the pair stays adjacent.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(std::string(kTelemetryHosts[i - 1]) + ":443", host);
        EXPECT_NE(host.find("telemetry"), std::string_view::npos) << host;
    }
    EXPECT_EQ(withPort, 1);
}

TEST(HostsBlockLines, TwoBlanksMarkersIpv4ThenIpv6AndTwoBlanks) {
    const std::vector<std::string> lines = HostsBlockLines();
    ASSERT_EQ(lines.size(), 144u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "# [BEGIN] Vorlisk - Block Microsoft Telemetry Hosts");
    for (std::size_t i = 0; i < 69; ++i) {
        EXPECT_EQ(lines[3 + i], "0.0.0.0 " + std::string(kTelemetryHosts[i]));
        EXPECT_EQ(lines[72 + i], ":: " + std::string(kTelemetryHosts[i]));
    }
    EXPECT_EQ(lines[141], "# [END] Vorlisk - Block Microsoft Telemetry Hosts");
    EXPECT_EQ(lines[142], "");
    EXPECT_EQ(lines[143], "");
}

const std::vector<std::string> kOriginal = {"# Copyright", "127.0.0.1 localhost", "::1 localhost"};

TEST(AddHostsBlock, AppendsTheBlockAfterTheLinesAlreadyThere) {
    // The input mixes an LF end, a CR LF end and a last line with no end; the output gives all
    // three lines CR LF before the block.
    const std::optional<std::string> added = AddHostsBlockToFile("# Copyright\n127.0.0.1 localhost\r\n::1 localhost");
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, Crlf(Concat(kOriginal, HostsBlockLines())));
}

TEST(AddHostsBlock, EmptyFileGainsJustTheBlock) {
    // An empty file becomes exactly the block, its two leading blank lines included.
    EXPECT_EQ(AddHostsBlockToFile(""), Crlf(HostsBlockLines()));
}

TEST(AddHostsBlock, SecondAddDoesNotWrite) {
    const std::optional<std::string> once = AddHostsBlockToFile(Crlf(kOriginal));
    ASSERT_TRUE(once);
    // nullopt means there is nothing to write, because the begin marker is already in the text.
    EXPECT_FALSE(AddHostsBlockToFile(*once));
}

TEST(AddHostsBlock, BeginMarkerAnywhereInTheTextCountsExactlyAsWritten) {
    struct Case {
        std::string file;
        bool writes;
    };
    // The begin marker counts wherever it appears in the text, but only in its exact case and in
    // full. A lower-case copy, a shortened copy or the end marker alone still lets the block be
    // added.
    const Case cases[] = {
        {"# see " + kBegin + " below\r\n", false},
        {"127.0.0.1 localhost\n" + kBegin, false},
        {"  " + kBegin + "  \n", false},
        {"# [begin] vorlisk - block microsoft telemetry hosts\r\n", true},
        {"# [BEGIN] Vorlisk - Block Microsoft Telemetry Host\r\n", true},
        {kEnd + "\r\n", true},
        // Split over two lines it is not the marker.
        {"# [BEGIN] Vorlisk - Block\r\nMicrosoft Telemetry Hosts\r\n", true},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> result = AddHostsBlockToFile(c.file);
        EXPECT_EQ(result.has_value(), c.writes) << c.file;
        if (result) {
            // Whenever a write happens, the full block is appended at the very end.
            EXPECT_TRUE(result->ends_with(Crlf(HostsBlockLines()))) << c.file;
        }
    }
}

TEST(AddThenRemove, LeavesTheOldLinesAndFourEmptyLinesWithCrLf) {
    const std::optional<std::string> added = AddHostsBlockToFile("# Copyright\n127.0.0.1 localhost\n::1 localhost\n");
    ASSERT_TRUE(added);
    const std::optional<std::string> removed = RemoveHostsBlockFromFile(*added);
    ASSERT_TRUE(removed);
    // The removal deletes from the begin marker to the end marker, both included. This leaves the
    // block's two leading and two trailing blank lines: the four empty lines.
    EXPECT_EQ(*removed, Crlf(Concat(kOriginal, {"", "", "", ""})));
    // And a second remove finds nothing to do.
    EXPECT_FALSE(RemoveHostsBlockFromFile(*removed));
}

TEST(RemoveHostsBlock, WritesOnlyWhenBothMarkersAreFoundAndTheEndIsNotTheFirstLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<std::vector<std::string>> after;  // nullopt: no write
    };
    // Per the cases: the first begin line and the first end line count, each matched as a whole
    // line in any letter case. An end at index 0 means no write. An end above the begin still
    // rewrites the file but deletes nothing. Traced for the last case, {"a", B, B, "x", E, E}:
    // indexes 1 to 4 go, leaving {"a", E}.
    const Case cases[] = {
        {"plain block", {"a", kBegin, "0.0.0.0 x", kEnd, "b"}, std::vector<std::string>{"a", "b"}},
        {"no markers", {"a", "b"}, std::nullopt},
        {"begin only", {"a", kBegin, "x"}, std::nullopt},
        {"end only", {"a", kEnd, "x"}, std::nullopt},
        {"end marker on the first line", {kEnd, "a", kBegin, "x"}, std::nullopt},
        {"end marker on the first line, begin after", {kEnd, kBegin, "x", kEnd}, std::nullopt},
        {"end above begin: rewritten, nothing deleted", {"a", kEnd, "x", kBegin, "y"},
         std::vector<std::string>{"a", kEnd, "x", kBegin, "y"}},
        {"end above begin and another below: the first counts", {"a", kEnd, "x", kBegin, "y", kEnd},
         std::vector<std::string>{"a", kEnd, "x", kBegin, "y", kEnd}},
        {"two blocks: the first goes", {"a", kBegin, "1", kEnd, "b", kBegin, "2", kEnd, "c"},
         std::vector<std::string>{"a", "b", kBegin, "2", kEnd, "c"}},
        {"begin on the first line", {kBegin, "x", kEnd, "a"}, std::vector<std::string>{"a"}},
        {"markers in other letter case",
         {"a", "# [begin] VORLISK - block microsoft telemetry hosts", "x", "# [end] vorlisk - BLOCK Microsoft Telemetry Hosts", "b"},
         std::vector<std::string>{"a", "b"}},
        {"hand-made lines between the markers go too", {"a", kBegin, "# mine", "10.0.0.1 mine", kEnd},
         std::vector<std::string>{"a"}},
        {"blank-padded begin marker is not found", {"a", " " + kBegin, "x", kEnd}, std::nullopt},
        {"tab-padded end marker is not found", {"a", kBegin, "x", kEnd + "\t"}, std::nullopt},
        {"marker inside a longer line is not a line match", {"a", "# " + kBegin, "x", kEnd}, std::nullopt},
        {"first begin and first end, wherever they lie", {"a", kBegin, kBegin, "x", kEnd, kEnd},
         std::vector<std::string>{"a", kEnd}},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> result = RemoveHostsBlockFromFile(Crlf(c.lines));
        ASSERT_EQ(result.has_value(), c.after.has_value()) << c.name;
        if (result) {
            EXPECT_EQ(*result, Crlf(*c.after)) << c.name;
        }
    }
}

TEST(RemoveHostsBlock, RewriteGivesEveryLineCrLf) {
    // The end marker above the begin forces a rewrite with nothing deleted, so only the line ends
    // change: a lone LF or a lone CR each becomes CR LF.
    EXPECT_EQ(RemoveHostsBlockFromFile("a\n" + kEnd + "\rb\r\n" + kBegin + "\nc"),
              Crlf({"a", kEnd, "b", kBegin, "c"}));
}

TEST(RemoveHostsBlock, LineEndsBeforeAndAfterTheBlockBecomeCrLf) {
    EXPECT_EQ(RemoveHostsBlockFromFile("a\nb\r\n" + kBegin + "\rx\n" + kEnd + "\r\nc\rd"), Crlf({"a", "b", "c", "d"}));
    // Traced: "a\r\r\n" gives "a" and then "", the block's lines go, and its trailing lone CR ends
    // the end marker's line, leaving {"a", ""}.
    EXPECT_EQ(RemoveHostsBlockFromFile("a\r\r\n" + kBegin + "\r\r\n" + kEnd + "\r"), Crlf({"a", ""}));
    // The block's own last line without a line end, after lines already in CR LF.
    EXPECT_EQ(RemoveHostsBlockFromFile("a\r\nb\r\n" + kBegin + "\r\n" + kEnd), Crlf({"a", "b"}));
    // A file that is only the block becomes empty text, which is a write, unlike the nullopt for
    // an empty file below.
    EXPECT_EQ(RemoveHostsBlockFromFile(kBegin + "\n" + kEnd + "\n"), "");
    EXPECT_FALSE(RemoveHostsBlockFromFile(""));
}

TEST(AddHostsBlock, LastLineWithoutALineEndGainsCrLfBeforeTheBlock) {
    EXPECT_EQ(AddHostsBlockToFile("a\r\nb"), Crlf(Concat({"a", "b"}, HostsBlockLines())));
    // A final lone CR already ends line "b", so no extra empty line comes before the block. A file
    // holding only the UTF-8 mark keeps it in front of the block.
    EXPECT_EQ(AddHostsBlockToFile("a\r\nb\r"), Crlf(Concat({"a", "b"}, HostsBlockLines())));
    EXPECT_EQ(AddHostsBlockToFile("\xEF\xBB\xBF"), "\xEF\xBB\xBF" + Crlf(HostsBlockLines()));
}

TEST(HostsFileLines, SplitAtCrLfCrOrLfWithoutAnExtraLastLine) {
    struct Case {
        std::string file;
        std::vector<std::string> lines;
    };
    // CR, LF and CR LF each end one line, and "\n\r" is two ends with an empty line between them.
    // A final end adds no line, and an empty file has no lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\r", {"a"}},
        {"a", {"a"}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The end marker above the begin marker forces a rewrite that deletes nothing.
        const std::optional<std::string> result = RemoveHostsBlockFromFile("x\n" + kEnd + "\n" + kBegin + "\n" + c.file);
        ASSERT_TRUE(result) << c.file;
        EXPECT_EQ(*result, Crlf(Concat({"x", kEnd, kBegin}, c.lines))) << c.file;
    }
}

// Long lines are read eight or sixteen bytes at a time: every kind of line end at every place in and
// across those bytes, in adding and in removing the block.
TEST(HostsFileLines, LineEndsAnywhereInLongLines) {
    struct End {
        std::string bytes;
        bool twoEnds;  // a lone end followed by another: an empty line between
    };
    // "\r\r\n" is a CR followed by a CR LF, and "\n\r" is an LF followed by a CR; both leave an
    // empty line.
    const End ends[] = {{"\r", false}, {"\n", false}, {"\r\n", false}, {"\r\r\n", true}, {"\n\r", true}};
    for (const End& end : ends) {
        // Lengths 0 to 39 put the line end at every offset within and across 8- and 16-byte reads.
        for (std::size_t length = 0; length < 40; ++length) {
            const std::string first(length, 'a'), second(11, 'b');
            std::vector<std::string> lines = {first, second, "c"};
            if (end.twoEnds) lines = {first, "", second, "", "c"};
            const std::string file = first + end.bytes + second + end.bytes + "c";
            const std::string where = "end " + std::to_string(end.bytes.size()) + " bytes after " + std::to_string(length);
            EXPECT_EQ(AddHostsBlockToFile(file), Crlf(Concat(lines, HostsBlockLines()))) << where;
            const std::string block = kBegin + end.bytes + "0.0.0.0 x" + end.bytes + kEnd + end.bytes;
            // Traced for two-end cases: the text splits as first, "", B, "", x, "", E, "", second,
            // "", c. Deleting B through E leaves the empty line before it and the one after it,
            // giving first, "", "", second, "", c.
            EXPECT_EQ(RemoveHostsBlockFromFile(first + end.bytes + block + second + end.bytes + "c"),
                      Crlf(end.twoEnds ? std::vector<std::string>{first, "", "", second, "", "c"}
                                       : std::vector<std::string>{first, second, "c"}))
                << where;
        }
    }
}

// Encodings: what the file had outside the block stays byte for byte, with CR LF line ends.

TEST(HostsEncoding, Utf8WithByteOrderMarkKeepsItsMarkAndItsBytes) {
    const std::string bom = "\xEF\xBB\xBF";
    // The mark stays first, and the bytes outside ASCII, those not valid in UTF-8 among them, pass
    // through unchanged.
    const std::string before = bom + "# \xE4\xB8\xAD\xE6\x96\x87 comment\n127.0.0.1 \xFF\xFE localhost\n";
    const std::optional<std::string> added = AddHostsBlockToFile(before);
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, bom + Crlf(Concat({"# \xE4\xB8\xAD\xE6\x96\x87 comment", "127.0.0.1 \xFF\xFE localhost"}, HostsBlockLines())));
    const std::optional<std::string> removed = RemoveHostsBlockFromFile(*added);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, bom + Crlf({"# \xE4\xB8\xAD\xE6\x96\x87 comment", "127.0.0.1 \xFF\xFE localhost", "", "", "", ""}));
}

TEST(HostsEncoding, FilesWithoutAMarkKeepEveryByte) {
    // GBK Chinese, UTF-8 without a mark, bytes that no code page defines, a NUL: all kept.
    const std::vector<std::string> lines = {"# \xD6\xD0\xCE\xC4 hosts", "# \xE4\xB8\xAD\xE6\x96\x87", "# \x81\xFF\x80\x90",
                                            std::string("# nul\0here", 10), "127.0.0.1 localhost"};
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    const std::optional<std::string> added = AddHostsBlockToFile(file);
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, Crlf(Concat(lines, HostsBlockLines())));
    const std::optional<std::string> removed = RemoveHostsBlockFromFile(*added);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, Crlf(Concat(lines, {"", "", "", ""})));
}

// The parameter is true for big-endian files and false for little-endian ones.
class Utf16Files : public testing::TestWithParam<bool> {};

TEST_P(Utf16Files, KeepTheirEncodingMarkAndCodeUnits) {
    const bool bigEndian = GetParam();
    const std::string bom = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto encode = [&](const std::vector<std::string>& lines) {
        std::string out = bom;
        for (const std::string& line : lines) out += Utf16(line, bigEndian) + Utf16("\r\n", bigEndian);
        return out;
    };
    // A Chinese character (U+4E2D), and a lone surrogate that no decoder would keep.
    const std::string chinese = bigEndian ? std::string("\x4E\x2D") : std::string("\x2D\x4E");
    const std::string loneSurrogate = bigEndian ? std::string("\xD8\x00", 2) : std::string("\x00\xD8", 2);
    const std::string first = Utf16("# ", bigEndian) + chinese + loneSurrogate;
    // The first line ends with a lone LF and the second with a lone CR. Both come back as CR LF in
    // the file's own code units.
    std::string before = bom + first + Utf16("\n127.0.0.1 localhost\r", bigEndian);

    const std::optional<std::string> added = AddHostsBlockToFile(before);
    ASSERT_TRUE(added);
    // substr(2) drops the mark that encode puts in front, so the mark appears only once.
    std::string expected = bom + first + Utf16("\r\n", bigEndian) + encode({"127.0.0.1 localhost"}).substr(2) +
                           encode(HostsBlockLines()).substr(2);
    EXPECT_EQ(*added, expected);
    // The begin marker is now found in UTF-16 form, so a second add writes nothing.
    EXPECT_FALSE(AddHostsBlockToFile(*added));

    const std::optional<std::string> removed = RemoveHostsBlockFromFile(*added);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, bom + first + Utf16("\r\n", bigEndian) + encode({"127.0.0.1 localhost", "", "", "", ""}).substr(2));
}

TEST_P(Utf16Files, MarkersAreFoundOnlyAtCharacterBoundaries) {
    const bool bigEndian = GetParam();
    const std::string bom = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The marker's bytes shifted by one byte are no marker in UTF-16.
    const std::string shifted = bom + Utf16("a", bigEndian) + std::string(1, 'x') + Utf16(kBegin, bigEndian) + std::string(1, 'x');
    const std::optional<std::string> added = AddHostsBlockToFile(shifted);
    EXPECT_TRUE(added);
}

TEST_P(Utf16Files, OtherCaseMarkersAreRemovedAndExactOnesCountAsPresent) {
    const bool bigEndian = GetParam();
    const std::string bom = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::string file = bom;
    for (std::string line : {std::string("a"), std::string("# [begin] vorlisk - block microsoft telemetry hosts"),
                             std::string("x"), kEnd, std::string("b")})
        file += Utf16(line + "\r\n", bigEndian);
    EXPECT_TRUE(AddHostsBlockToFile(file));  // not the exact begin marker
    // The lower-case begin marker does not stop an add, but removal matches it in any case and
    // deletes through the exact end marker.
    EXPECT_EQ(RemoveHostsBlockFromFile(file), bom + Utf16("a\r\nb\r\n", bigEndian));
}

// Runs each Utf16Files test once as little-endian (false) and once as big-endian (true).
INSTANTIATE_TEST_SUITE_P(LittleAndBigEndian, Utf16Files, testing::Bool());

TEST(HostsEncoding, Utf16FileOfOddLengthKeepsItsLastByteAtTheEnd) {
    // Five bytes: the mark, one code unit and a stray byte, so the length is odd.
    const std::string file = "\xFF\xFE" + Utf16("a", false) + "z";
    const std::optional<std::string> added = AddHostsBlockToFile(file);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->starts_with("\xFF\xFE" + Utf16("a\r\n", false)));
    // The stray byte stays as the file's very last byte, after the block's end marker and its two
    // blank lines.
    EXPECT_TRUE(added->ends_with(Utf16(kEnd + "\r\n\r\n\r\n", false) + "z"));
}

}  // namespace
}  // namespace vorlisk
