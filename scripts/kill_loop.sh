#!/usr/bin/env bash
# Kills vaultara-cli at random moments of its changes, again and again, and
# checks after each kill that the change is wholly done or wholly absent:
# the file opens, and its export, categories and vendors (with whether it is
# protected) are what they were before the command or what the command makes
# of them when left alone.
# Never a blank entry, never half an import, never a file that opens with
# neither password or lost its protection.
#
#   scripts/kill_loop.sh [--rounds N] [--seed S] [--cli PATH] [--zephyron PATH]
#
# Each round copies a prepared file, starts one of add, edit, rm, a category's
# and a vendor's add and change, import, passwd and protect on it, kills it (SIGKILL) after a random part of the
# time that command takes when left alone, and looks at the file. protect
# works on a file with only the old cipher, made once from the prepared one
# by the store shell, zephyron: each table's declaration and records copied
# into a file of the store's own. The default of 200 rounds takes a few
# minutes; CI runs a short sample. A failing round keeps its file and says
# where.
#
# The kills at each single write and flush are the tests' business: they stop
# the process at a chosen call, which a script cannot. The desktop program's
# insert is killed so at each of its flushes by
# tests/app/windows/program_file_faults_test.cpp (AnInsertKilledAtAnyFlush...):
# the next program's list holds the entry wholly or not at all, never blank.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=200
seed=$$
cli=build/test/tools/cli/vaultara-cli
zephyron=build/test/tools/zephyron/zephyron
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --zephyron) zephyron=$2; shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--seed S] [--cli PATH] [--zephyron PATH]" >&2; exit 2 ;;
  esac
done
cli=$(realpath "$cli")
zephyron=$(realpath "$zephyron")
RANDOM=$seed

work=$(mktemp -d)
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT
cd "$work"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state LC_ALL=C
export VAULTARA_PASSWORD=pw1 VAULTARA_NEW_PASSWORD=pw2 ZEPHYRON_OWNER=pw1
run() { setsid "$cli" "$@" </dev/null >/dev/null 2>&1; }

# The prepared file: a category, a vendor and a few entries.
run init base.vapwd --kdf-ms 1
run category add base.vapwd Mail
run vendor add base.vapwd Acme
for name in Shop Bank Mailbox; do
  run add base.vapwd "$name" --user ann --category Mail --vendor Acme --notes "notes of $name"
done
# The same file with only the old cipher, for protect.
for table in $("$zephyron" tables base.vapwd); do
  "$zephyron" schema "base.vapwd\\!$table" >"$table.json"
  "$zephyron" create "legacy.vapwd\\!$table" "$table.json" >/dev/null
  "$zephyron" dump "base.vapwd\\!$table" | "$zephyron" import "legacy.vapwd\\!$table" >/dev/null
done
printf 'name,username,password,group\n' >import.csv
for i in $(seq 1 30); do printf 'imported %s,user%s,pw%s,Group %s\n' "$i" "$i" "$i" $((i % 3)) >>import.csv; done

commands=(
  "add FILE New --user bob --category Mail"
  "edit FILE Shop --user carol --notes changed"
  "--yes rm FILE Bank"
  "category add FILE Games"
  "category rename FILE Mail Post"
  "vendor add FILE Globex"
  "vendor edit FILE Acme --name Initech"
  "import FILE"
  "passwd FILE --kdf-ms 1"
  "protect FILE --kdf-ms 1"
)
# The file each command starts from.
source_of() { if [ "${commands[$1]%% *}" = protect ]; then echo legacy.vapwd; else echo base.vapwd; fi; }

# Which of the two passwords opens a file, what it exports, and whether it is
# protected.
export_of() {
  for password in pw1 pw2; do
    if VAULTARA_PASSWORD=$password "$cli" export "$1" 2>/dev/null; then
      VAULTARA_PASSWORD=$password "$cli" category ls "$1" 2>/dev/null
      VAULTARA_PASSWORD=$password "$cli" vendor ls "$1" 2>/dev/null
      echo "(opens with $password)"
      ZEPHYRON_OWNER=$password "$zephyron" info "$1" 2>/dev/null | grep '^protection:' || true
      return
    fi
  done
  echo "(opens with neither password)"
}
# Runs command number i on file, in the background; its process id in pid.
start() {
  local i=$1 file=$2
  # shellcheck disable=SC2086
  set -- ${commands[$i]//FILE/$file}
  if [ "$1" = import ]; then
    setsid "$cli" "$@" <import.csv >/dev/null 2>&1 &
  else
    setsid "$cli" "$@" </dev/null >/dev/null 2>&1 &
  fi
  pid=$!
}

declare -a before after micros
for i in "${!commands[@]}"; do
  source=$(source_of "$i")
  before[$i]=$(export_of "$source")
  cp "$source" whole.vapwd
  t0=$(date +%s%N)
  start "$i" whole.vapwd
  wait "$pid" || true
  micros[$i]=$((($(date +%s%N) - t0) / 1000))
  after[$i]=$(export_of whole.vapwd)
  if [ "${after[$i]}" = "${before[$i]}" ]; then echo "kill_loop: ${commands[$i]} changed nothing" >&2; exit 1; fi
done

failures=0
for round in $(seq 1 "$rounds"); do
  i=$((RANDOM % ${#commands[@]}))
  cp "$(source_of "$i")" f.vapwd
  rm -f f.vapwd.passwd-new f.vapwd.protecting
  delay=$(((RANDOM * 32768 + RANDOM) % (micros[$i] + 1)))
  start "$i" f.vapwd
  sleep "$(awk "BEGIN { print $delay / 1000000 }")"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  now=$(export_of f.vapwd)
  if [ "$now" != "${before[$i]}" ] && [ "$now" != "${after[$i]}" ]; then
    failures=$((failures + 1))
    cp f.vapwd "failed-$round.vapwd"
    echo "kill_loop: round $round: ${commands[$i]} killed after ${delay} us left neither the file before nor after:" >&2
    echo "$now" | head -20 >&2
  fi
done
if [ "$failures" -gt 0 ]; then
  keep=1
  echo "kill_loop: $failures of $rounds rounds failed (seed $seed); their files are in $work" >&2
  exit 1
fi
echo "kill_loop: $rounds rounds (seed $seed): every kill left the change wholly done or wholly absent"
