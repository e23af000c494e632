// Entry point of vorlisk-cli: turns the arguments into text and hands them to RunCli.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/output.h"
#include "engine/base/text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "cli/cli_windows.h"
#include "engine/windows/reads/read_connections.h"

int wmain(int argc, wchar_t** argv) {
    // LF line ends on every platform: the plan's bytes must not depend on the build.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    const vorlisk::CliPlatform platform = vorlisk::WindowsCliPlatform();
    // A status read asks for a dozen services and tasks: one connection to each for the command.
    const vorlisk::ReadConnections connections;
    vorlisk::FileOutput out(stdout), err(stderr);
    const int status = vorlisk::RunCli(args, out, err, &platform);
    std::fflush(stdout);
    return status;
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) args.push_back(vorlisk::FromUtf8(argv[i]));
    vorlisk::FileOutput out(stdout), err(stderr);
    const int status = vorlisk::RunCli(args, out, err);
    std::fflush(stdout);
    return status;
}
#endif
