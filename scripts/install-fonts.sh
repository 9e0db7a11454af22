#!/usr/bin/env bash
# Installs the condensed display face of the text styles into build/fonts from the registry package
# that ships its TrueType files, fetched with curl (installed by install-deps.sh, which calls this
# once the packages are in) and checked against the package's published SHA-512 before anything of
# it is unpacked. Nothing is committed; without the registry the application logs the missing file
# and draws those texts in the default family.
set -euo pipefail
cd "$(dirname "$0")/.."

url="https://registry.npmjs.org/@expo-google-fonts/barlow-condensed/-/barlow-condensed-0.4.1.tgz"
sha512="f72b975353292380f0ffcad1e298f6117713e3fdf51f9f83aeb4f8edab85f08cc3f6bed264f468355abc72546aef3c4e4e1eefd60264de9061c9d0d57f6c7f74"
entry="package/700Bold/BarlowCondensed_700Bold.ttf"
target="build/fonts/BarlowCondensed-Bold.ttf"

if [ -f "$target" ]; then
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! curl -fsSL --retry 2 --max-time 120 -o "$tmp/package.tgz" "$url"; then
  echo "install-fonts: $url could not be fetched, $target not installed" >&2
  exit 0
fi
if ! echo "$sha512  $tmp/package.tgz" | sha512sum --check --status; then
  echo "install-fonts: $url is not the expected package (SHA-512 differs), $target not installed" >&2
  exit 0
fi
tar -xzf "$tmp/package.tgz" -C "$tmp" "$entry"
mkdir -p "$(dirname "$target")"
cp "$tmp/$entry" "$target.part"
mv "$target.part" "$target"
echo "install-fonts: installed $target"
