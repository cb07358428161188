#!/usr/bin/env bash
# Builds the program and its tests and runs every test on Qt's offscreen platform; before them,
# the file readers' tests under AddressSanitizer and UBSan (scripts/sanitize.sh, into build-asan/;
# ORV_SKIP_SANITIZE=1 leaves that out).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
sanitize_status=0
if [ "${ORV_SKIP_SANITIZE:-0}" != "1" ]; then
  scripts/sanitize.sh || sanitize_status=$?
fi
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
if [ "$sanitize_status" -ne 0 ]; then
  echo "The sanitizer tests (scripts/sanitize.sh) failed." >&2
fi
exit "$sanitize_status"
