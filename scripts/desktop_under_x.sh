#!/usr/bin/env bash
# The desktop program under a real X server with a window manager, driven by
# a person's keys: a new file made with its password twice, a wrong password
# followed at once by the right one, Escape and Alt with a letter on the main
# window, and the main window made larger and keeping its size. Starts Xvfb and openbox itself and drives them with xdotool; skips
# (status 77, with a line saying why) when one of them is missing.
#
#   scripts/desktop_under_x.sh [path/to/vaultara]
#
# With VAULTARA_X_SCREENSHOTS set to a folder, it saves what the screen shows
# at each stage there as PNG files (xwd and ImageMagick's convert).
set -uo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/test/app/vaultara/vaultara}
for tool in Xvfb openbox xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop_under_x: skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
if [ ! -x "$program" ]; then
  echo "desktop_under_x: $program is not built" >&2
  exit 1
fi
program=$(realpath "$program")

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own, on the first number Xvfb finds free.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$scratch/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.state"
mkdir -p "$HOME/files"
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 1

failures=0
fail() {
  echo "desktop_under_x: FAILED: $*"
  failures=$((failures + 1))
}
# The window whose title is exactly $1, waited for up to 20 seconds; its id.
window() {
  local id
  id=$(timeout 20 xdotool search --sync --name "^$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')\$" 2>/dev/null | head -n1)
  [ -n "$id" ] && xdotool windowactivate --sync "$id" >/dev/null 2>&1
  printf '%s' "$id"
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
typed() { xdotool type --delay 40 "$1"; sleep 0.3; }
shot() {
  [ -n "${VAULTARA_X_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$VAULTARA_X_SCREENSHOTS"
  xwd -root -silent | convert xwd:- "$VAULTARA_X_SCREENSHOTS/x-$1.png"
}
ended() {  # whether the program ($1) ends within 10 seconds
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

file="$HOME/files/mine.vapwd"
main_title="Vaultara Password Manager - [$file]"

# 1. A new file: the name given, the password twice.
(cd "$HOME" && exec "$program" "$file") >"$scratch/first.log" 2>&1 &
first=$!
[ -n "$(window "Vaultara - Open Password File")" ] || fail "no login window"
typed "right pass"
shot 1-login
keys Return
[ -n "$(window "Vaultara - New Password File")" ] || fail "a new file was not confirmed first"
shot 2-new-file
typed "right pass"
keys Return
[ -n "$(window "$main_title")" ] || fail "the new file did not open"
shot 3-main
# Escape does not end the program; Alt+C presses Close.
keys Escape
sleep 0.5
kill -0 "$first" 2>/dev/null || fail "Escape ended the program"
keys alt+c
ended "$first" || fail "Alt+C did not press Close"

# 2. A wrong password, Enter on the message, the right one typed at once.
(cd "$HOME" && exec "$program") >"$scratch/second.log" 2>&1 &
second=$!
[ -n "$(window "Vaultara - Open Password File")" ] || fail "no login window the second time"
typed "wrong pass"
keys Return
[ -n "$(window "Invalid Password")" ] || fail "no Invalid Password message"
shot 4-invalid
keys Return
window "Vaultara - Open Password File" >/dev/null
typed "right pass"
keys Return
main=$(window "$main_title")
[ -n "$main" ] || fail "the right password after a wrong one did not open the file"
shot 5-reopened
# The window grows: a person makes it larger, and the next run has that size.
xdotool windowsize --sync "$main" 1100 720 2>/dev/null
sleep 1
shot 6-grown
keys alt+c
ended "$second" || fail "the second run did not end"
(cd "$HOME" && exec "$program") >"$scratch/third.log" 2>&1 &
third=$!
window "Vaultara - Open Password File" >/dev/null
typed "right pass"
keys Return
main=$(window "$main_title")
# A loaded machine may show the window a moment before it takes its size.
for _ in $(seq 50); do
  width=$(xdotool getwindowgeometry "$main" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  [ "${width:-0}" -ge 1000 ] && break
  sleep 0.1
done
[ "${width:-0}" -ge 1000 ] || fail "the next run did not keep the size: width ${width:-none}"
shot 7-next-run
keys alt+c
ended "$third" || fail "the third run did not end"

# Nothing was made of a password: one file, and it is the only recent one.
made=$(ls "$HOME/files")
[ "$made" = "mine.vapwd" ] || fail "files made: $made"
if grep -q "pass" "$XDG_CONFIG_HOME/vaultara/vaultara.ini" 2>/dev/null; then
  fail "a password reached the recent files: $(cat "$XDG_CONFIG_HOME/vaultara/vaultara.ini")"
fi

if [ "$failures" -ne 0 ]; then
  cat "$scratch/first.log" "$scratch/second.log" "$scratch/third.log" 2>/dev/null
  exit 1
fi
echo "desktop_under_x: passed"
