// `vorlisk-cli status`: its lines, its --steps lines and its exit statuses, on described machines.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli.h"
#include "engine/run/recording_system.h"
#include "tests/support/own_temp.h"

namespace vorlisk {
namespace {

// Holds the exit status and the text written to standard output and standard error.
struct Result {
    int status;
    std::string out, err;
};

// vorlisk-cli as the Windows build runs it, reading `machine` instead of this one.
Result Status(std::vector<std::wstring> args, const DescribedMachine& machine = {}) {
    CliPlatform platform;
    // The lambda captures `machine` by copy, so the system it builds does not depend on the
    // caller's object.
    platform.makeStatusSystem = [machine](Output&) { return std::make_unique<RecordingSystem>(machine); };
    // Every call is a status command; the tests pass only its options.
    args.insert(args.begin(), L"status");
    StringOutput out, err;
    const int status = RunCli(args, out, err, &platform);
    return {status, out.str(), err.str()};
}

Target Value(RegistryRoot root, std::wstring path, std::wstring name) {
    return {TargetKind::Value, root, std::move(path), std::move(name)};
}
const Target kHosts{TargetKind::Hosts, RegistryRoot::HKLM, {}, {}};
// The value that CheckBox2's line reports on.
const Target kSmartScreen = Value(HKLM, L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", L"SmartScreenEnabled");

TEST(CliStatus, OneLinePerTweakInRunOrderAndTheExitStatusOfADetectionScript) {
    const std::string box2 = "CheckBox2\tapplied\t对无法识别的程序禁用SmartScreen筛选器\n";
    const std::string box112 = "CheckBox112\tn/a\t清空最近的文档和最近的项目\n";
    const struct {
        const char* what;
        TargetState hosts;
        std::string box12;
        // The exit status is 0 only when every line is applied or n/a; a not-applied or unknown
        // tweak makes it 1.
        int status;
    } cases[] = {
        {"all applied or n/a", Word(L"present"), "CheckBox12\tapplied\t阻止Microsoft遥测主机\n", 0},
        {"one not applied", Absent(), "CheckBox12\tnot-applied\t阻止Microsoft遥测主机\n", 1},
        {"one unknown", Unreadable(), "CheckBox12\tunknown\t阻止Microsoft遥测主机\n", 1},
    };
    for (const auto& c : cases) {
        DescribedMachine machine;
        // SmartScreen set to "Off" makes CheckBox2 applied, and the hosts state alone decides
        // CheckBox12.
        machine.targets = {{kSmartScreen, ValueState(StringData(L"Off"))}, {kHosts, c.hosts}};
        // The boxes are selected in the order 112, 12, 2, but the output follows run order: 2, 12,
        // 112.
        const Result r = Status({L"--select", L"CheckBox112,CheckBox12,CheckBox2", L"--lang", L"zh"}, machine);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, box2 + c.box12 + box112) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(CliStatus, StepsNameEachTargetWithTheDefaultValueAsAtAndDataInUtf8) {
    DescribedMachine machine;
    machine.targets = {
        {Value(HKLM, L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", L"NoAutorun"), ValueState(DwordData(1))},
        {Value(HKLM, L"\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\Autorun.inf", L""),
         ValueState(StringData(L"关闭"))},
    };
    // The first value holds and the other two do not, so the tweak is partly applied and the exit
    // status is 1.
    const Result r = Status({L"--select", L"CheckBox100", L"--steps", L"--lang", L"zh"}, machine);
    EXPECT_EQ(r.status, 1);
    // With --steps, each target's line follows its tweak's line. The undescribed HKCU value reads
    // as absent, and the default value's name prints as "@".
    EXPECT_EQ(r.out,
              "CheckBox100\tpartly\t完全阻止并禁用autorun.inf文件\n"
              "\tvalue\tHKLM\t\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoAutorun\tREG_DWORD:1\tREG_DWORD:1\tyes\n"
              "\tvalue\tHKCU\t\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\tNoAutorun\tabsent\tREG_DWORD:1\tno\n"
              "\tvalue\tHKLM\t\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\Autorun.inf\t@\tREG_SZ:关闭\tREG_SZ:@SYS:DoesNotExist\tno\n");

    // Against the undo list the same machine holds the first value where none is wanted.
    const Result undo = Status({L"--select", L"CheckBox100", L"--undo", L"--steps"}, machine);
    EXPECT_EQ(undo.status, 1);
    // Against the undo list, the first value is wanted absent, so the 1 it holds reads as "no".
    EXPECT_NE(undo.out.find("\tNoAutorun\tREG_DWORD:1\tabsent\tno\n"), std::string::npos);
    // Some target still holds, so the tweak stays partly applied.
    EXPECT_EQ(undo.out.rfind("CheckBox100\tpartly\t", 0), 0u);
}

TEST(CliStatus, DefaultsToTheDefaultSelectionAndReadsTheUndoListWhenAsked) {
    const Result r = Status({});
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, 17u);  // the Tracking tab
    // With no options, the output starts at CheckBox6.
    EXPECT_EQ(r.out.rfind("CheckBox6\t", 0), 0u);

    // An untouched machine is as an undo of the hosts tweak leaves it.
    EXPECT_EQ(Status({L"--select", L"CheckBox12", L"--undo"}).status, 0);
    // The default machine does not hold what the hosts tweak applies, so its status is 1.
    EXPECT_EQ(Status({L"--select", L"CheckBox12"}).status, 1);
}

TEST(CliStatus, BadInputAndMachinesItCannotReadGiveStatus2) {
    // The file lives in this process's own temporary folder, so suites running at once never share
    // it.
    const std::string empty = OwnTempDir() + "vorlisk_status_empty.ini";
    {
        std::ofstream file(empty, std::ios::binary);
        file << "[Settings]\r\n";
        // Every box is set to 0, so the settings tick nothing and the status is 2.
        for (int n = 1; n <= 144; ++n) file << "CheckBox" << n << "=0\r\n";
    }
    // Each of these fails: nothing selected, an empty settings file, an unknown box, options
    // status does not take, and --select without a value.
    const std::vector<std::vector<std::wstring>> cases{
        {L"--select", L"none"},
        {L"--settings", std::wstring(empty.begin(), empty.end())},  // ticks nothing
        {L"--select", L"CheckBox145"},
        {L"--restore-point"},
        {L"--os", L"x64"},
        {L"--steps", L"--select"},
    };
    for (const auto& args : cases) {
        const Result r = Status(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args.size());
        EXPECT_EQ(r.out, "");
        // Each error message starts with the program's name.
        EXPECT_EQ(r.err.rfind("vorlisk-cli: ", 0), 0u) << r.err;
    }
    EXPECT_NE(Status({L"--select", L"none"}).err.find("No options selected."), std::string::npos);

    // The native build reads no machine; a Windows build that cannot read this one says why.
    StringOutput out, err;
    // Without a platform, status reads no machine and names Windows in its message.
    EXPECT_EQ(RunCli({L"status"}, out, err), 2);
    EXPECT_NE(err.str().find("Windows"), std::string::npos);
    CliPlatform refusing;
    // A factory that returns null makes the status 2, and what it wrote to the error stream is the
    // only error output.
    refusing.makeStatusSystem = [](Output& e) -> std::unique_ptr<System> {
        e << "refused\n";
        return nullptr;
    };
    StringOutput out2, err2;
    EXPECT_EQ(RunCli({L"status"}, out2, err2, &refusing), 2);
    EXPECT_EQ(out2.str(), "");
    EXPECT_EQ(err2.str(), "refused\n");
}

TEST(CliStatus, PlanAndApplyDoNotTakeStatusOptions) {
    StringOutput out, err;
    // --steps belongs to status only; plan and apply reject it with status 2.
    EXPECT_EQ(RunCli({L"plan", L"--steps"}, out, err), 2);
    EXPECT_EQ(RunCli({L"apply", L"--steps"}, out, err), 2);
}

}  // namespace
}  // namespace vorlisk
