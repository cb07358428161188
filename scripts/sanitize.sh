#!/usr/bin/env bash
# Builds the readers of files from outside (the workbook reader with its reader program, the
# report-template reader) and their tests a second time with AddressSanitizer and UBSan, into
# build/asan-bin/ of the Release build (ORV_SANITIZE), and runs those tests: test_hostile_files reads
# the hostile-file corpus (tests/hostile/data) and the bombs it makes, test_spreadsheet the ordinary
# workbooks. Only the readers and the tests are compiled again; the libraries under them are the
# Release build's own. ORV_JOBS sets the build jobs and the tests run at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=ON > /dev/null
cmake --build build --parallel "${ORV_JOBS:-$(nproc)}" --target test_hostile_files_asan test_spreadsheet_asan
# Leaks are not looked for: Qt and FreeXL keep memory to the end on purpose.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 900 -L asan --parallel "${ORV_JOBS:-$(nproc)}"
