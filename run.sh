#!/usr/bin/env bash
# Builds the program and starts it from its program folder build/bin/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
exec build/bin/orvanta "$@"
