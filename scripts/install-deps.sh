#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when they are all present; uses apt-get as root, else sudo.
set -euo pipefail

# Arguments name further packages (scripts/fuzz.sh asks for clang and its
# runtime libraries this way).
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
          nlohmann-json3-dev libcli11-dev qt6-base-dev fonts-dejavu-core "$@")

# The user manual turns from Markdown into HTML with cmark.
packages+=(cmark)

# Protected files: Argon2id from the reference library, AES-XTS from OpenSSL 3.
packages+=(libargon2-dev libssl-dev)

# Text in every script (the order of names, case folding) and the text search,
# which ignores case and accents, with ICU; the password generator's
# pass-phrases draw from the American English word list.
packages+=(libicu-dev wamerican)

# The installation test checks the desktop entry with desktop-file-validate.
packages+=(desktop-file-utils)

# The desktop program under a real X server with a window manager
# (scripts/desktop_under_x.sh, run by ctest).
packages+=(xvfb openbox xdotool)

# The team test shares one password file through two GlusterFS mounts
# (scripts/team-test.sh; a sample runs with the tests where FUSE can mount).
packages+=(glusterfs-server glusterfs-client)

# The session locking and the machine going to sleep reach the desktop program
# over D-Bus (Qt D-Bus, in qt6-base-dev); its tests start a private bus with
# dbus-daemon.
packages+=(dbus-daemon)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
