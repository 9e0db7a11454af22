#!/usr/bin/env bash
# Installs the condensed display face of the text styles into build/fonts from the npm package
# that ships its TrueType files. Nothing is committed; without npm or the registry the
# application logs the missing file and draws those texts in the default family.
set -euo pipefail
cd "$(dirname "$0")/.."

package="@expo-google-fonts/barlow-condensed@0.4.1"
entry="package/700Bold/BarlowCondensed_700Bold.ttf"
target="build/fonts/BarlowCondensed-Bold.ttf"

if [ -f "$target" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "install-fonts: npm not found, $target not installed" >&2
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$tmp" && npm pack --silent "$package" >/dev/null); then
  echo "install-fonts: $package could not be fetched, $target not installed" >&2
  exit 0
fi
tar -xzf "$tmp"/*.tgz -C "$tmp" "$entry"
mkdir -p "$(dirname "$target")"
cp "$tmp/$entry" "$target.part"
mv "$target.part" "$target"
