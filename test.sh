#!/usr/bin/env bash
# Builds the program and its tests and runs every test on Qt's offscreen platform; before them,
# the file readers' tests under AddressSanitizer and UBSan (scripts/sanitize.sh, into build/asan-bin/;
# ORV_SKIP_SANITIZE=1 leaves that out). Prints the time of each phase, and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")"
phases=()
phase() { # phase <name> <command...>: runs the command and records its time
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  phases+=("$(printf '%-28s %5d s' "$name" $((SECONDS - start)))")
  echo "== $name: $((SECONDS - start)) s"
  return $status
}
report() { echo "== Times of the phases:"; printf '   %s\n' "${phases[@]}"; }
trap report EXIT
phase "install check" scripts/deps.sh
# A compiler warning in the program's own code fails the build here (ORV_WERROR), not in run.sh.
phase "build" scripts/build.sh -DORV_WERROR=ON
sanitize_status=0
if [ "${ORV_SKIP_SANITIZE:-0}" != "1" ]; then
  phase "sanitizer build and run" scripts/sanitize.sh || sanitize_status=$?
fi
export QT_QPA_PLATFORM=offscreen
# Most tests wait on the disk or on the database server more than they compute, so twice as many
# run at once as there are cores.
phase "tests" ctest --test-dir build --label-exclude asan --output-on-failure --parallel "$(( $(nproc) * 2 ))" --timeout 600
if [ "$sanitize_status" -ne 0 ]; then
  echo "The sanitizer tests (scripts/sanitize.sh) failed." >&2
fi
exit "$sanitize_status"
