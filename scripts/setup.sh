#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine and builds it.
# Idempotent: a second run only rebuilds what changed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

APT_PACKAGES=(
  build-essential cmake pkg-config git
  libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
  libcurl4-openssl-dev libsodium-dev libarchive-dev
  bubblewrap xdg-dbus-proxy  # the web process sandbox
  minisign lintian  # release signing and the .deb check (scripts/package.sh, the updater tests)
  webkit2gtk-driver xvfb xauth openbox imagemagick
  xdotool x11-utils  # real clicks and keys, and the display's windows, for e2e tests (system file dialogs, toolkit menus)
  dbus dbus-x11 dunst libnotify-bin
  fonts-noto-cjk  # Chinese texts in the real window (screenshots, layout checks), as the package recommends
  chromium  # headless, for bench/thread-render.ts
  clang libclang-rt-14-dev  # libFuzzer and the sanitizers, for the fuzz targets (scripts/fuzz.sh)
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "[setup] installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "[setup] Node.js 20 or newer is required" >&2
  exit 1
fi

# npm packages: reinstall only when the lock file changed since the last install.
stamp=node_modules/.veldrane-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "[setup] npm ci"
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi

"$ROOT/scripts/build.sh"
