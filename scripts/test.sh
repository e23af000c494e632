#!/bin/sh
# Runs every test: the native unit tests, the Windows build's tests under Wine (system layer,
# hosts file, processes, the real program on a virtual display), and the x86 build's checks.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh

echo "== layers: which folder may include which"
python3 scripts/check_layers_test.py
python3 scripts/check-layers.py

echo "== native: engine, catalogue, vorlisk-cli"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

echo "== win64: the x86-64 programs and their tests under Wine"
cmake --preset win64 >/dev/null
cmake --build --preset win64
# The benchmarks' helpers are built only on demand (bench/run.sh): built here too, so that a change
# that no longer compiles with them fails the tests.
cmake --build --preset win64 --target minimal_window start_probe hosts_bench run_breakdown
ctest --preset win64

echo "== win32: the x86 programs, built and checked (this machine cannot run them)"
cmake --preset win32 >/dev/null
cmake --build --preset win32
scripts/check-imports.sh build/win64/*.exe build/win32/*.exe
echo "All tests passed."
