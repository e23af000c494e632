// The golden command lines (tests/golden/cases.tsv): one table read by the native test, the Wine
// check of the Windows build (scripts/wine-plan-check.sh) and the README test, so that all three are
// held to the same cases.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"

namespace vorlisk {

struct GoldenCase {
    std::string file;               // in tests/golden/, holding the exact output
    std::vector<std::string> args;  // of vorlisk-cli, UTF-8

    std::vector<std::wstring> Args() const {
        std::vector<std::wstring> wide;
        for (const std::string& arg : args) wide.push_back(FromUtf8(arg));
        return wide;
    }
};

// Lines "FILE<TAB>ARG<TAB>ARG..."; lines starting with "#" are comments.
inline std::vector<GoldenCase> ReadGoldenCases(const std::string& goldenDir) {
    std::vector<GoldenCase> cases;
    std::ifstream file(goldenDir + "/cases.tsv");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenCase c;
        std::getline(fields, c.file, '\t');
        for (std::string arg; std::getline(fields, arg, '\t');) c.args.push_back(arg);
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace vorlisk
