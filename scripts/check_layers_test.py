#!/usr/bin/env python3
"""check-layers.py on planted sources: what it must refuse and what it must let through."""
import importlib.util
import os
import unittest

module_file = importlib.util.spec_from_file_location("check_layers", os.path.join(os.path.dirname(__file__), "check-layers.py"))
layers = importlib.util.module_from_spec(module_file)
module_file.loader.exec_module(layers)

APP_CMAKE = "add_library(vorlisk_app STATIC run_report.cpp)\ntarget_link_libraries(vorlisk_app PUBLIC vorlisk_catalogue)\n"
ROOT_CMAKE = "add_library(vorlisk_cli_lib STATIC cli/cli.cpp)\nadd_executable(vorlisk-cli cli/main.cpp)\n"


class Includes(unittest.TestCase):
    CASES = [
        # (file, included line, refused)
        ("engine/model/target.h", '#include "engine/base/text.h"', False),
        ("engine/base/hex.cpp", '#include "engine/journal/journal.h"', True),  # upward
        ("engine/run/run.cpp", '#include "engine/journal/run_journal.h"', True),  # upward
        ("engine/hosts/byte_scan.cpp", '#include "engine/settings/languages.h"', True),  # sideways
        ("engine/journal/restore.cpp", '#include "engine/run/state.h"', False),
        ("engine/run/state.cpp", '#include "engine/windows/reads/target_reads.h"', True),  # portable on Windows
        ("engine/windows/base/pumped_work.cpp", '#include "engine/windows/reads/read_connections.h"', True),
        ("engine/windows/journal/restore_actions.cpp", '#include "engine/windows/system/registry.h"', False),
        ("engine/windows/reads/task_reads.cpp", '#include "engine/windows/journal/journal_folder.h"', True),
        ("catalogue/privacy_tab.cpp", '#include "engine/run/run.h"', True),
        ("app/restore_dialog.cpp", '#include "cli/restore_command.h"', True),  # the front ends apart
        ("cli/cli.cpp", '#include "app/run_report.h"', True),
        ("app/main_window.cpp", '#include "engine/windows/journal/machine_restore.h"', False),
        ("engine/model/tweak.cpp", '#include "tests/support/recording_restore.h"', True),
        ("engine/base/text.cpp", '#include <windows.h>', True),
        ("cli/cli.cpp", '#include <windows.h>', True),  # the portable part of the command line
        ("cli/cli_windows.cpp", '#include <windows.h>', False),
        ("engine/windows/system/registry.cpp", '#include <windows.h>', False),
        ("engine/newfolder/thing.cpp", '#include <string>', True),  # a folder not in the table
        ("tests/run_test.cpp", '#include "cli/cli.h"', False),  # tests may use anything
    ]

    def test_each_case(self):
        for path, line, refused in self.CASES:
            with self.subTest(path=path, line=line):
                self.assertEqual(bool(layers.include_problems(path, ["// a file", line])), refused)


class FrontEnds(unittest.TestCase):
    def test_apart_passes(self):
        self.assertEqual(layers.front_ends_apart(APP_CMAKE, ROOT_CMAKE), [])

    def test_a_comment_naming_the_other_passes(self):
        self.assertEqual(layers.front_ends_apart(APP_CMAKE + "# as `vorlisk-cli restore` does\n", ROOT_CMAKE), [])

    def test_the_window_linking_the_command_line_fails(self):
        planted = APP_CMAKE.replace("vorlisk_catalogue)", "vorlisk_catalogue vorlisk_cli_lib)")
        self.assertTrue(layers.front_ends_apart(planted, ROOT_CMAKE))

    def test_the_window_compiling_a_command_line_file_fails(self):
        planted = APP_CMAKE + "target_sources(vorlisk_app PRIVATE ${CMAKE_SOURCE_DIR}/cli/restore_command.cpp)\n"
        self.assertTrue(layers.front_ends_apart(planted, ROOT_CMAKE))

    def test_the_command_line_compiling_a_window_file_fails(self):
        planted = ROOT_CMAKE.replace("cli/main.cpp)", "cli/main.cpp app/run_report.cpp)")
        self.assertTrue(layers.front_ends_apart(APP_CMAKE, planted))


if __name__ == "__main__":
    unittest.main()
