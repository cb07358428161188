#!/usr/bin/env bash
# Writes the eight import templates into resources/模板文件 (see gen_import_templates.c).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -std=c99 -Wall -Wextra scripts/gen_import_templates.c $(pkg-config --cflags --libs xlsxwriter) -o "$tmp/gen"
mkdir -p "resources/模板文件"
"$tmp/gen" "resources/模板文件"
ls -l "resources/模板文件"
