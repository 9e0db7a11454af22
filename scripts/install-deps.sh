#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt is only
# touched when something is missing, and the package lists are refreshed once then.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-5compat-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6opengl6-dev libqt6sql6-sqlite libgl-dev libglx-dev qt6-translations-l10n
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qt5compat-graphicaleffects
  qml6-module-qttest qml6-module-qt-labs-platform qml6-module-qtquick-shapes
  qcoro-qt6-dev
  libspdlog-dev libfmt-dev
  libquazip1-qt6-dev zlib1g-dev
  libicu-dev
  libeasyloggingpp-dev
  libmpv-dev libmediainfo-dev libffmpegthumbnailer-dev ffmpeg mpv mediainfo ffmpegthumbnailer
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  unzip sqlite3
  dbus-daemon
  xvfb xauth x11-apps imagemagick
  openbox libxcb-xtest0-dev
  curl npm xdg-utils
  binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64
  wine wine64
  pci.ids
  fonts-noto-cjk
)

# One question to dpkg for all of them (one a package cost seconds of every run); a package it
# does not know at all is missing too.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
# A Node.js install that carries its own npm (and conflicts with Debian's package) serves as well.
if command -v npm >/dev/null; then installed[npm]=1; fi
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  bash "$(dirname "$0")/install-fonts.sh"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# apt-get, which waits while another install (an automatic update, a second run of this script)
# holds one of the package manager's locks, up to STELO_APT_LOCK_WAIT seconds in all (default
# half an hour), instead of failing at once. The first attempt does not wait, so that the user is
# told about the lock before apt sits on it silently; the next ones let apt wait by itself.
# apt runs in the C locale (LANGUAGE, which would override the messages' language, unset), so that
# its lock message reads the same whatever the user's language.
apt_get() {
  local deadline=$((SECONDS + ${STELO_APT_LOCK_WAIT:-1800}))
  local lock_wait=0
  local told=""
  local errors
  errors=$(mktemp)
  until $SUDO env -u LANGUAGE LC_ALL=C DEBIAN_FRONTEND=noninteractive \
      apt-get -o "DPkg::Lock::Timeout=${lock_wait}" "$@" 2>"$errors"; do
    if ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ -z "$told" ]; then
      echo "install-deps: another install holds the package manager's lock, waiting for it" >&2
      told=1
    else
      # A lock apt does not wait for by itself (the package lists' one): try again shortly.
      sleep 5
    fi
    lock_wait=$((deadline > SECONDS ? deadline - SECONDS : 0))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

echo "install-deps: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"

bash "$(dirname "$0")/install-fonts.sh"
