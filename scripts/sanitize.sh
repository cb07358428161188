#!/usr/bin/env bash
# Builds the readers of files from outside (the workbook reader with its reader program, the
# report-template reader) and their tests with AddressSanitizer and UBSan into build-asan/, and
# runs those tests: test_hostile_files reads the hostile-file corpus (tests/hostile/data) and the
# bombs it makes, test_spreadsheet the ordinary workbooks. Only these targets are built, and only
# the readers and the tests are instrumented: the libraries under them are compiled as in build/,
# so after ./test.sh's build the compiler cache serves them. ORV_JOBS sets the build jobs and the
# tests run at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF > /dev/null
cmake --build build-asan --parallel "${ORV_JOBS:-$(nproc)}" \
  --target test_hostile_files test_spreadsheet orv_sheetreader orv_fake_sheetreader
# Leaks are not looked for: Qt and FreeXL keep memory to the end on purpose.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure --timeout 900 -R '^(test_hostile_files|test_spreadsheet)(_[0-9]+)?$' --parallel "${ORV_JOBS:-$(nproc)}"
