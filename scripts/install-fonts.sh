#!/usr/bin/env bash
# Installs the condensed display face of the text styles into build/fonts from the npm package that
# ships its TrueType files, fetched by name with npm (installed by install-deps.sh, which calls this
# once the packages are in). npm checks the tarball against the integrity its registry publishes,
# and the tarball is checked here against the SHA-512 pinned below before anything of it is
# unpacked. The fetch gives up within 45 seconds, also on a network that takes requests and never
# answers. Nothing is committed; without the font the script says so and the set-up goes on: the
# application logs the missing file and draws those texts in the default family.
set -euo pipefail
cd "$(dirname "$0")/.."

package="@expo-google-fonts/barlow-condensed@0.4.1"
tarball="expo-google-fonts-barlow-condensed-0.4.1.tgz"
sha512="f72b975353292380f0ffcad1e298f6117713e3fdf51f9f83aeb4f8edab85f08cc3f6bed264f468355abc72546aef3c4e4e1eefd60264de9061c9d0d57f6c7f74"
entry="package/700Bold/BarlowCondensed_700Bold.ttf"
target="build/fonts/BarlowCondensed-Bold.ttf"
# Each request npm makes gives up after 15 s and is tried twice at most; the whole fetch ends after
# 40 s whatever npm does (5 s more to end it by force).
limit_s=40

if [ -f "$target" ]; then
  exit 0
fi
not_installed() {
  echo "install-fonts: $1; $target not installed, the application draws those texts in the default family" >&2
  exit 0
}
command -v npm >/dev/null || not_installed "npm is not installed"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A cache of its own keeps npm off the user's cache and its logs out of the home folder.
status=0
timeout --kill-after=5 "$limit_s" npm pack "$package" --pack-destination "$tmp" --cache "$tmp/cache" \
  --ignore-scripts --no-update-notifier --loglevel=error --fetch-timeout=15000 --fetch-retries=1 \
  --fetch-retry-mintimeout=1000 --fetch-retry-maxtimeout=2000 >/dev/null 2>"$tmp/npm.log" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  not_installed "npm could not fetch $package within $limit_s s"
elif [ "$status" -ne 0 ]; then
  not_installed "npm could not fetch $package ($(grep -m1 -i 'err' "$tmp/npm.log" || echo "exit code $status"))"
fi
if ! echo "$sha512  $tmp/$tarball" | sha512sum --check --status; then
  not_installed "npm's $tarball is not the expected package (SHA-512 differs)"
fi
tar -xzf "$tmp/$tarball" -C "$tmp" "$entry"
mkdir -p "$(dirname "$target")"
cp "$tmp/$entry" "$target.part"
mv "$target.part" "$target"
echo "install-fonts: installed $target"
