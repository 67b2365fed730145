#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12.
set -euo pipefail

packages=(
  g++ make cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qtbase5-dev-tools libqt5charts5-dev libqt5svg5-dev
  libqt5sql5-odbc unixodbc unixodbc-dev odbcinst libsqliteodbc
  libjsoncpp-dev libxlsxwriter-dev libssl-dev
  python3 openssl
  xvfb xauth fontconfig fonts-dejavu-core poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
for attempt in 1 2 3; do
  if $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    exit 0
  fi
  echo "package install failed (attempt $attempt), retrying" >&2
  sleep $((attempt * 10))
done
exit 1
