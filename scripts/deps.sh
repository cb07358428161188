#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
PKGS=(qt6-base-dev libqt6sql6-sqlite libzint-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
      libcurl4-openssl-dev pkg-config fonts-wqy-microhei cmake g++ ninja-build ccache lld
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      qt6-multimedia-dev qt6-translations-l10n
      xvfb xauth imagemagick poppler-utils zbar-tools python3 openssl
      postgresql-15 postgresql-client-15 libqt6sql6-psql)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
