// vorlisk-cli: golden plans, the list, and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/cli.h"
#include "tests/golden_cases.h"

namespace vorlisk {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result Cli(const std::vector<std::wstring>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(CliPlan, PrintsTheGoldenTranscripts) {
    for (const GoldenCase& c : kGoldenCases) {
        const std::string expected = ReadFile(std::string(VORLISK_GOLDEN_DIR) + "/" + c.file);
        ASSERT_FALSE(expected.empty()) << c.file;
        const Result r = Cli(c.Args());
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.err, "") << c.file;
        EXPECT_EQ(r.out, expected) << c.file;
    }
}

TEST(CliPlan, SelectsBoxesByListSettingsOrNothing) {
    // Case and duplicates ignored; the walk still goes in box-number order.
    const Result list = Cli({L"plan", L"--select", L"checkbox6,CHECKBOX12,CheckBox6"});
    EXPECT_EQ(list.out, "CheckBox6\tSetDword\tHKLM\t\\SOFTWARE\\Microsoft\\Sensors\\LocationProvider\tCSEnable\t0\n"
                        "CheckBox6\tPause\t100\nCheckBox12\tAddHostsBlock\n");
    EXPECT_EQ(Cli({L"plan", L"--select", L"none"}).out, "");
    EXPECT_EQ(Cli({L"plan", L"--select", L""}).out, "");
    EXPECT_EQ(Cli({L"plan", L"--select", L"default"}).out, Cli({L"plan"}).out);
    // The last of a single-valued option given twice wins.
    EXPECT_EQ(Cli({L"plan", L"--select", L"all", L"--select", L"CheckBox12", L"--undo"}).out,
              "CheckBox12\tRemoveHostsBlock\n");

    const std::string path = testing::TempDir() + "vorlisk_cli_settings.ini";
    std::ofstream(path, std::ios::binary) << "[settings]\r\nCheckBox6=0\r\ncheckbox12 = $1\r\nCheckBox121=\r\n";
    const Result fromFile = Cli({L"plan", L"--settings", std::wstring(path.begin(), path.end())});
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromFile.out.find("CheckBox6\t"), std::string::npos);
    EXPECT_EQ(fromFile.out.find("CheckBox121\t"), std::string::npos);
    EXPECT_NE(fromFile.out.find("CheckBox12\tAddHostsBlock\n"), std::string::npos);
    EXPECT_NE(fromFile.out.find("CheckBox122\t"), std::string::npos);  // no key: its default
}

TEST(CliList, ListsEveryBoxInNumberOrder) {
    const Result r = Cli({L"list"});
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.rfind("CheckBox" + std::to_string(count) + "\t", 0), 0u) << line;
    }
    EXPECT_EQ(count, 144);
    EXPECT_NE(r.out.find("CheckBox121\t0\t1\t禁用Windows诊断跟踪\n"), std::string::npos);
    EXPECT_NE(r.out.find("CheckBox128\t0\t1\t禁用应用程序清单收集器\n"), std::string::npos);  // x86-64 caption
    EXPECT_NE(r.out.find("CheckBox1\t5\t0\t"), std::string::npos);
}

TEST(CliErrors, BadInputGivesOneLineOnStderrAndStatus2) {
    const std::vector<std::vector<std::wstring>> cases{
        {},
        {L"frobnicate"},
        {L"plan", L"--bogus"},
        {L"plan", L"--select", L"CheckBox145"},
        {L"plan", L"--select", L"CheckBox1,,CheckBox2"},
        {L"plan", L"--select"},
        {L"plan", L"--os", L"arm64"},
        {L"plan", L"--select", L"all", L"--settings", L"x.ini"},
        {L"plan", L"--settings", L"/nonexistent/Settings.ini"},
        {L"plan", L"--existing-key", L"HKLM\\Software"},
        {L"list", L"--undo"},
        {L"apply", L"--os", L"x64"},
    };
    for (const auto& args : cases) {
        const Result r = Cli(args);
        std::string shown;
        for (const auto& a : args) shown += std::string(a.begin(), a.end()) + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown;
        EXPECT_EQ(r.err.rfind("vorlisk-cli: ", 0), 0u) << shown;
    }
}

TEST(CliErrors, ApplyAndTheRealMachineNeedWindows) {
    const Result apply = Cli({L"apply"});
    EXPECT_EQ(apply.status, 2);
    EXPECT_NE(apply.err.find("Windows"), std::string::npos);
    EXPECT_EQ(Cli({L"plan", L"--machine", L"real"}).status, 2);
}

TEST(CliHelp, PrintsUsageOnStdout) {
    const Result r = Cli({L"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("vorlisk-cli plan"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace vorlisk
