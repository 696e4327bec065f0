#!/usr/bin/env bash
# Times vaultara-cli's show, ls and search against the same commands of
# keepassxc-cli on the same entries (10^4 by default, ENTRIES=n for another
# number) with hyperfine, and prints each mean and the ratio peer / ours.
#
# Both files are made today, each with its program's own key derivation
# aimed at the same time on this machine: KDF_MS milliseconds (default 100,
# the lightest KeePassXC's import accepts; a new password file's own default
# is 500). vaultara-cli derives with Argon2id (init --kdf-ms), keepassxc-cli
# with its import's default, Argon2d (-t). Every command pays its
# derivation, as a person's does.
#
# Skips (exit 0) when keepassxc-cli, hyperfine or python3 is missing:
#   apt-get install keepassxc hyperfine
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in keepassxc-cli hyperfine python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "cli_vs_peer: $tool is not installed; skipped (apt-get install keepassxc hyperfine)"
    exit 0
  fi
done

build=${VAULTARA_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAULTARA_TESTS=OFF >/dev/null
nice cmake --build "$build" --target vaultara-cli -j 2 >/dev/null
cli="$PWD/$build/tools/cli/vaultara-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"
password=bench-password
printf '%s\n' "$password" >pw
count=${ENTRIES:-10000}

# The same entries for both: a name, a user, a password, one of ten groups.
python3 - "$count" <<'PY'
import base64, sys
count = int(sys.argv[1])
with open("entries.csv", "w") as csv, open("entries.xml", "w") as xml:
    csv.write("name,username,password,group\n")
    uuid = lambda i: base64.b64encode(i.to_bytes(16, "big")).decode()
    xml.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n<KeePassFile>'
              '<Meta><Generator>bench</Generator><DatabaseName>bench</DatabaseName></Meta>'
              '<Root><Group><UUID>%s</UUID><Name>Root</Name>\n' % uuid(0))
    for i in range(1, count + 1):
        name, user, secret = "entry%05d" % i, "user%d" % i, "pw-%d-secret" % i
        csv.write("%s,%s,%s,group%d\n" % (name, user, secret, i % 10))
        xml.write('<Entry><UUID>%s</UUID><String><Key>Title</Key><Value>%s</Value></String>'
                  '<String><Key>UserName</Key><Value>%s</Value></String>'
                  '<String><Key>Password</Key><Value>%s</Value></String></Entry>\n'
                  % (uuid(i), name, user, secret))
    xml.write("</Group></Root></KeePassFile>\n")
PY

kdf_ms=${KDF_MS:-100}
VAULTARA_PASSWORD=$password "$cli" init v.vapwd --kdf-ms "$kdf_ms" >/dev/null
VAULTARA_PASSWORD=$password "$cli" import v.vapwd <entries.csv >/dev/null
printf '%s\n%s\n' "$password" "$password" |
  keepassxc-cli import -q -p -t "$kdf_ms" entries.xml k.kdbx >/dev/null 2>&1

middle=$(printf 'entry%05d' $((count / 2)))
needle=$(printf '%04d' $((count / 20)))
# Both read the master password from standard input.
run() {
  local what=$1 ours=$2 theirs=$3
  hyperfine --style none --warmup 2 --runs "${RUNS:-20}" --export-csv "$what.csv" \
    "$cli --password-stdin $ours <pw" "keepassxc-cli $theirs <pw" >/dev/null
  awk -F, -v what="$what" 'NR == 2 { ours = $2 } NR == 3 { theirs = $2 }
    END { printf "%-7s vaultara-cli %8.1f ms   keepassxc-cli %8.1f ms   ratio %5.1fx\n",
          what, ours * 1000, theirs * 1000, theirs / ours }' "$what.csv"
}
echo "$count entries; both key derivations aimed at $kdf_ms ms (vaultara-cli Argon2id, keepassxc-cli Argon2d)"
run show "show v.vapwd $middle --show-password" "show -q -s k.kdbx $middle"
run ls "ls v.vapwd" "ls -q k.kdbx"
run search "search v.vapwd $needle" "search -q k.kdbx $needle"
