#!/usr/bin/env bash
# Builds the release packages of Veldrane for this machine's platform:
#   veldrane-<version>-linux-<arch>.tar.gz   a relocatable install folder (runs from any folder)
#   veldrane_<version>_<debarch>.deb         the same, installed under /usr/lib/veldrane
#   latest.json (+ the tarball's .minisig)   the signed release manifest, with --key
#
# Usage: scripts/package.sh [--key SECRET_KEY] [--pubkey PUBLIC_KEY] [--base-url URL]
#                           [--notes TEXT] [--out DIR] [--no-deb]
#                           [--program FILE --version VERSION]
#
#   --key       minisign secret key that signs the tarball; without it no manifest is written
#   --pubkey    the release key the build trusts (default packaging/release-key.pub): the
#               signature is checked against it, so a package no installed copy would accept
#               is never published
#   --base-url  where the tarball will be downloaded from (default: the project's release page)
#   --program   package this already built program instead of making a release build, with the
#               version it reports (tests: a development build honours update overrides)
#   --no-deb    the tarball (and manifest) only
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

key="" pubkey="$ROOT/packaging/release-key.pub" base_url="" notes="" out="$ROOT/dist-packages"
program="" given_program="" version="" make_deb=1
while (($#)); do
  case "$1" in
    --key) key="$(realpath "$2")"; shift 2 ;;
    --pubkey) pubkey="$(realpath "$2")"; shift 2 ;;
    --base-url) base_url="$2"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    --out) out="$(realpath -m "$2")"; shift 2 ;;
    --program) program="$(realpath "$2")" given_program=1; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --no-deb) make_deb=0; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

[ -n "$version" ] || version="$(node -p 'require("./package.json").version')"
case "$(uname -m)" in
  x86_64) platform=linux-x86_64 deb_arch=amd64 ;;
  aarch64) platform=linux-aarch64 deb_arch=arm64 ;;
  *) echo "package.sh: no release platform for $(uname -m)" >&2; exit 1 ;;
esac
[ -n "$base_url" ] || base_url="https://github.com/veldrane/veldrane-desktop/releases/download/v$version"
name="veldrane-$version-$platform"
tarball="$name.tar.gz"
# Reproducible archives: every file dated by the last commit.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"

# 1. The program: a release build (no update overrides, https only), unless given.
if [ -z "$program" ]; then
  npm run --silent build
  cmake -S host -B build-release -DCMAKE_BUILD_TYPE=Release -DVELDRANE_UPDATER_OVERRIDES=OFF >/dev/null
  cmake --build build-release -j"$(nproc)" --target veldrane
  program="$ROOT/build-release/bin/veldrane"
  if grep -q VELDRANE_UPDATE_ENDPOINTS "$program"; then
    echo "package.sh: the release build honours update overrides" >&2
    exit 1
  fi
else
  [ -f agent-sim/dist/index.js ] || npm run --silent build:agent
fi
[ -f agent-sim/dist/index.js ] || { echo "package.sh: agent-sim/dist/index.js is missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# What runs beside the program: the agent's keeper and the web extension (the
# page's garbage collector). A release build always has them; a program given
# with --program takes those found beside it.
beside="$(dirname "$program")"
keeper="$beside/veldrane-agent-keeper"
web_extension="$beside/web-extensions/veldrane-page.so"
for helper in "$keeper" "$web_extension"; do
  if [ ! -f "$helper" ] && [ -z "$given_program" ]; then
    echo "package.sh: $helper is missing from the release build" >&2
    exit 1
  fi
done

# An install folder: the program (its web content is built in) and its helpers,
# the stand-in agent beside it (it runs on the system's Node), the launcher and install.json.
make_install() {  # folder kind
  local folder="$1" kind="$2"
  local strip_args=(--strip-unneeded --remove-section=.comment --remove-section=.note)
  install -d -m 0755 "$folder/bin/dist/cli"
  strip "${strip_args[@]}" -o "$folder/bin/veldrane" "$program"
  chmod 0755 "$folder/bin/veldrane"
  if [ -f "$keeper" ]; then
    strip "${strip_args[@]}" -o "$folder/bin/veldrane-agent-keeper" "$keeper"
    chmod 0755 "$folder/bin/veldrane-agent-keeper"
  fi
  if [ -f "$web_extension" ]; then
    install -d -m 0755 "$folder/bin/web-extensions"
    strip "${strip_args[@]}" -o "$folder/bin/web-extensions/veldrane-page.so" "$web_extension"
    chmod 0644 "$folder/bin/web-extensions/veldrane-page.so"
  fi
  install -m 0644 agent-sim/dist/index.js "$folder/bin/dist/cli/index.js"
  install -m 0755 packaging/launcher.sh "$folder/veldrane"
  printf '{"product": "Veldrane", "version": "%s", "platform": "%s", "kind": "%s"}\n' \
    "$version" "$platform" "$kind" > "$folder/install.json"
  chmod 0644 "$folder/install.json"
}

# 2. The tarball.
make_install "$work/tar/$name" tarball
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  -C "$work/tar" -cf - "$name" | gzip -9n > "$out/$tarball"
echo "[package] $out/$tarball"

# 3. The .deb.
if ((make_deb)); then
  root="$work/deb"
  make_install "$root/usr/lib/veldrane" deb
  install -d -m 0755 "$root/usr/bin" "$root/usr/share/applications" "$root/usr/share/metainfo" \
    "$root/usr/share/icons/hicolor/scalable/apps" "$root/usr/share/doc/veldrane" "$root/usr/share/man/man1" \
    "$root/DEBIAN"
  ln -s ../lib/veldrane/veldrane "$root/usr/bin/veldrane"
  install -m 0644 packaging/dev.veldrane.desktop.desktop "$root/usr/share/applications/"
  install -m 0644 packaging/dev.veldrane.desktop.svg "$root/usr/share/icons/hicolor/scalable/apps/"
  release_date="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)"
  sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$release_date/" packaging/dev.veldrane.desktop.metainfo.xml.in \
    > "$root/usr/share/metainfo/dev.veldrane.desktop.metainfo.xml"
  install -m 0644 packaging/copyright "$root/usr/share/doc/veldrane/copyright"
  printf 'veldrane (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- Veldrane developers <releases@veldrane.dev>  %s\n' \
    "$version" "$version" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n > "$root/usr/share/doc/veldrane/changelog.gz"
  gzip -9n < packaging/veldrane.1 > "$root/usr/share/man/man1/veldrane.1.gz"
  chmod 0644 "$root/usr/share/doc/veldrane/changelog.gz" "$root/usr/share/man/man1/veldrane.1.gz"

  # The shared libraries the program links, as dpkg-shlibdeps sees them.
  mkdir -p "$work/shlibs/debian"
  printf 'Source: veldrane\n\nPackage: veldrane\nArchitecture: any\n' > "$work/shlibs/debian/control"
  shlib_depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O -e "$root/usr/lib/veldrane/bin/veldrane" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')"
  installed_size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
  cat > "$root/DEBIAN/control" <<EOF
Package: veldrane
Version: $version
Architecture: $deb_arch
Maintainer: Veldrane developers <releases@veldrane.dev>
Installed-Size: $installed_size
Depends: $shlib_depends, nodejs (>= 20)
Recommends: fonts-noto-cjk | fonts-wqy-microhei
Section: devel
Priority: optional
Homepage: https://github.com/veldrane/veldrane-desktop
Description: desktop client for a command-line coding agent
 Veldrane opens source folders in workspace tabs and lets the user chat with a
 coding agent about them, watch its answers, reasoning and tool calls stream
 in, and approve or reject the commands, edits and plans it proposes.
 .
 This package includes a stand-in agent that runs on Node.js; set VELDRANE_CLI
 to run another agent. Installed this way, Veldrane is updated through the
 package manager, not by itself.
EOF
  deb="$out/veldrane_${version}_$deb_arch.deb"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
  echo "[package] $deb"
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
  fi
fi

# 4. The signed manifest.
if [ -n "$key" ]; then
  signature="$out/$tarball.minisig"
  minisign -S -s "$key" -m "$out/$tarball" -x "$signature" \
    -t "timestamp:$SOURCE_DATE_EPOCH	file:$tarball	version:$version" >/dev/null
  minisign -V -q -p "$pubkey" -m "$out/$tarball" -x "$signature" ||
    { echo "package.sh: the signature does not verify with $pubkey, which the build trusts" >&2; exit 1; }
  VERSION="$version" NOTES="$notes" PLATFORM="$platform" URL="$base_url/$tarball" SIG="$signature" \
    DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)" node -e '
      const fs = require("fs");
      const e = process.env;
      const manifest = {
        version: e.VERSION,
        notes: e.NOTES,
        pub_date: e.DATE,
        platforms: { [e.PLATFORM]: { url: e.URL, signature: fs.readFileSync(e.SIG).toString("base64") } },
      };
      process.stdout.write(JSON.stringify(manifest, null, 2) + "\n");' > "$out/latest.json"
  echo "[package] $out/latest.json"
fi
