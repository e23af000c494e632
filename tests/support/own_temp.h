// A folder of the temporary folder that is this test process's alone: two suites run at once (two
// build trees, CI beside a developer) must never write the same file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vorlisk {

// Named by the process id, made at first use and removed when the process ends; ends with a separator.
inline const std::string& OwnTempDir() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
#ifdef _WIN32
            const int pid = _getpid();
#else
            const int pid = static_cast<int>(getpid());
#endif
            path = std::filesystem::path(testing::TempDir()) / ("vorlisk-tests-" + std::to_string(pid));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    static const std::string text = (folder.path / "").string();
    return text;
}

}  // namespace vorlisk
