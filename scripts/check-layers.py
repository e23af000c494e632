#!/usr/bin/env python3
"""Which folder may include which: the table of docs/architecture.md, held for every #include "..."
of the product's sources. The linker cannot catch an upward include of a header; this does.
Also: windows.h only where the Windows layer lives, and the window and vorlisk-cli never compile or
link each other. Exit status 1 with each offending line."""
import os, re, subprocess, sys

PORTABLE = ["engine/base", "engine/model", "engine/hosts", "engine/settings", "engine/run", "engine/journal"]
# folder -> the other folders it may include (its own is always allowed)
MAY_USE = {
    "engine/base": [],
    "engine/model": ["engine/base"],
    "engine/hosts": ["engine/base"],
    "engine/settings": ["engine/base"],
    "engine/run": ["engine/model", "engine/hosts", "engine/base"],
    "engine/journal": ["engine/run", "engine/model", "engine/hosts", "engine/settings", "engine/base"],
    "engine/windows/base": PORTABLE,
    # The real seam answers its questions with the reads.
    "engine/windows/system": PORTABLE + ["engine/windows/base", "engine/windows/reads"],
    "engine/windows/reads": PORTABLE + ["engine/windows/base"],
    "engine/windows/journal": PORTABLE + ["engine/windows/base", "engine/windows/system"],
    # Its captions in every interface language need the languages.
    "catalogue": ["engine/model", "engine/settings", "engine/base"],
    "resources": [],
    "app": PORTABLE + ["engine/windows/base", "engine/windows/system", "engine/windows/reads",
                       "engine/windows/journal", "catalogue", "resources"],
    "cli": PORTABLE + ["engine/windows/base", "engine/windows/system", "engine/windows/reads",
                       "engine/windows/journal", "catalogue"],
}
WINDOWS_H_ALLOWED = ("engine/windows/", "app/", "cli/cli_windows", "cli/main")


def folder_of(path):
    best = None
    for f in MAY_USE:
        if path.startswith(f + "/") and (best is None or len(f) > len(best)):
            best = f
    return best


def include_problems(path, lines):
    """The includes of one source file that its folder may not use."""
    own = folder_of(path)
    if own is None:
        # Tests, benchmarks and tools may use anything; a product folder must be in the table.
        return [f"{path}: a folder outside the table"] if path.startswith(("engine/", "app/", "cli/", "catalogue/")) else []
    problems = []
    for number, line in enumerate(lines, 1):
        m = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
        if not m:
            continue
        target = m.group(2)
        if m.group(1) == "<":
            if target.lower() == "windows.h" and not path.startswith(WINDOWS_H_ALLOWED):
                problems.append(f"{path}:{number}: windows.h outside the Windows layer")
            continue
        used = folder_of(target)
        if used is None:
            if target != "build_settings.h":
                problems.append(f"{path}:{number}: {target}: a folder outside the table")
            continue
        if used != own and used not in MAY_USE[own]:
            problems.append(f"{path}:{number}: {own} may not use {used} ({target})")
    return problems


def without_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.split("\n"))


def front_ends_apart(app_cmake, root_cmake):
    """The window and vorlisk-cli never compile or link each other: app/CMakeLists.txt names nothing of
    cli/, and the command line's targets in CMakeLists.txt name nothing of app/."""
    problems = []
    for number, line in enumerate(without_comments(app_cmake).split("\n"), 1):
        if re.search(r"\bcli/|vorlisk_cli_lib|vorlisk-cli", line):
            problems.append(f"app/CMakeLists.txt:{number}: the window uses the command line: {line.strip()}")
    text = without_comments(root_cmake)
    targets = r"(add_library|add_executable|target_link_libraries|target_sources)\((vorlisk_cli_lib|vorlisk-cli)\b[^)]*\)"
    for m in re.finditer(targets, text):
        if re.search(r"\bapp/|vorlisk_app\b", m.group(0)):
            number = text.count("\n", 0, m.start()) + 1
            problems.append(f"CMakeLists.txt:{number}: the command line uses the window: {m.group(0)}")
    return problems


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def main(root):
    os.chdir(root)
    files = subprocess.check_output(["git", "ls-files", "--cached", "--others", "--exclude-standard"], text=True).split()
    problems = []
    for path in files:
        if re.search(r"\.(h|cpp)$", path) and os.path.exists(path):
            problems += include_problems(path, read(path).split("\n"))
    problems += front_ends_apart(read("app/CMakeLists.txt"), read("CMakeLists.txt"))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
