#!/usr/bin/env bash
# A team shares one password file on GlusterFS: one machine plays the
# server (glusterd bound to 127.0.0.1 with its state in a folder of its own,
# a volume on a local brick) and two clients (the volume mounted twice
# through the FUSE client). On it run four writers (vaultara-cli adding,
# editing and deleting entries, two on each mount), a reader listing the
# entries over and over, and the desktop program logged in on one mount
# (under Xvfb, when installed); one writer is killed in the middle of a
# commit. Then both mounts are checked: every entry a command reported
# stored is there and nothing deleted came back, no entry id is used twice,
# and `zephyron check` finds the file sound. Every command that failed must
# say why in its line (the stale-data refusal counts as a reason).
#
#   scripts/team-test.sh [--profile default|coherent|both] [--runs N]
#                        [--adds N] [--sample]
#
# default: the volume and mounts as created (clients cache pages);
# coherent: the client caches off (docs/sharing.md). --runs repeats each
# profile; --adds is the number of rounds of each writer. --sample is the
# short run CI makes (both profiles, one run, few rounds). Needs root, /dev/fuse
# and the GlusterFS packages; without them it says why on one line and
# exits 0 (77 without --sample), so that CI never fails for want of mounting.
# Everything it starts is stopped by the pid files it keeps, and the mounts
# and the volume are removed, even when a step fails.
#
# The programs come from build/test (VAULTARA_BUILD sets another build).
set -uo pipefail
cd "$(dirname "$0")/.."

profiles=(default coherent)
runs=1
adds=12
sample=0
while [ $# -gt 0 ]; do
  case $1 in
    --profile)
      case $2 in
        both) profiles=(default coherent) ;;
        default | coherent) profiles=("$2") ;;
        *) echo "team-test: unknown profile $2" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --adds) adds=$2; shift 2 ;;
    --sample) sample=1; adds=4; shift ;;
    *) echo "usage: scripts/team-test.sh [--profile default|coherent|both] [--runs N] [--adds N] [--sample]" >&2
       exit 2 ;;
  esac
done

skip() {
  echo "team-test: skipped: $*"
  [ "$sample" = 1 ] && exit 0
  exit 77
}

build=${VAULTARA_BUILD:-build/test}
cli=$build/tools/cli/vaultara-cli
zephyron=$build/tools/zephyron/zephyron
desktop=$build/app/vaultara/vaultara
for program in "$cli" "$zephyron"; do
  [ -x "$program" ] || skip "$program is not built"
done
cli=$(realpath "$cli")
zephyron=$(realpath "$zephyron")
[ "$(id -u)" = 0 ] || skip "mounting GlusterFS needs root"
for tool in glusterd gluster mount.glusterfs python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (apt-get install glusterfs-server glusterfs-client)"
done
[ -c /dev/fuse ] || skip "/dev/fuse is missing"
grep -qw fuse /proc/filesystems || skip "the kernel offers no FUSE"
if command -v ss >/dev/null && ss -ltn | grep -q ':24007 '; then
  skip "a glusterd already listens on port 24007"
fi
# A brick's host must be a name that resolves to a loopback address.
host=$(hostname)
case $(getent hosts "$host" | awk '{print $1; exit}') in
  127.*) ;;
  *) host=localhost ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/vaultara-team.XXXXXX")
run=$work/run
mkdir -p "$run" "$work/log"
volume=vaultara$$
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.state
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
export VAULTARA_PASSWORD="team pass 42"
export ZEPHYRON_OWNER=$VAULTARA_PASSWORD
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
gluster_cli=(gluster --mode=script "--glusterd-sock=$run/glusterd.socket")

# Stops what the pid files name, in the order started, then a volume's mounts.
stop_pids() {
  local file pid
  for file in "$run"/*.pid; do
    [ -e "$file" ] || continue
    pid=$(cat "$file" 2>/dev/null)
    case $(basename "$file") in glusterd.pid | brick-*.pid | client-*.pid) continue ;; esac
    [ -n "$pid" ] && { kill -9 "$pid" && wait "$pid"; } 2>/dev/null
    rm -f "$file"
  done
}

unmount_all() {
  local mnt
  for mnt in "$work/a" "$work/b"; do
    if mountpoint -q "$mnt" 2>/dev/null; then
      umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null
    fi
  done
  for file in "$run"/client-*.pid; do
    [ -e "$file" ] || continue
    kill "$(cat "$file")" 2>/dev/null
    rm -f "$file"
  done
}

remove_volume() {
  [ -e "$run/glusterd.pid" ] || return 0
  if "${gluster_cli[@]}" volume info "$volume" >/dev/null 2>&1; then
    "${gluster_cli[@]}" volume stop "$volume" force >/dev/null 2>&1
    "${gluster_cli[@]}" volume delete "$volume" >/dev/null 2>&1
  fi
  for file in "$run"/brick-*.pid; do
    [ -e "$file" ] || continue
    kill "$(cat "$file")" 2>/dev/null
    rm -f "$file"
  done
  rm -rf "/var/run/gluster/vols/$volume" "$work/brick"
}

teardown() {
  stop_pids
  unmount_all
  remove_volume
  if [ -e "$run/glusterd.pid" ]; then
    kill "$(cat "$run/glusterd.pid")" 2>/dev/null
    rm -f "$run/glusterd.pid"
  fi
  if [ "${keep:-0}" = 1 ]; then
    echo "team-test: logs kept in $work/log"
    rm -rf "$work/state" "$work/brick"
  else
    rm -rf "$work"
  fi
}
trap teardown EXIT
trap 'exit 1' INT TERM

# ---- The server ------------------------------------------------------------

cat >"$work/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $work/state
    option transport-type socket
    option transport.socket.bind-address 127.0.0.1
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
    option glusterd-sockfile $run/glusterd.socket
end-volume
EOF
mkdir -p "$work/state"
glusterd -f "$work/glusterd.vol" -p "$run/glusterd.pid" -l "$work/log/glusterd.log" ||
  skip "glusterd does not start here (see $work/log/glusterd.log)"
for _ in $(seq 50); do
  [ -S "$run/glusterd.socket" ] && "${gluster_cli[@]}" volume list >/dev/null 2>&1 && break
  sleep 0.2
done
"${gluster_cli[@]}" volume list >/dev/null 2>&1 || skip "glusterd does not answer here"

failures=0
fail() {
  echo "team-test: FAILED: $*"
  failures=$((failures + 1))
  keep=1
}

# Makes the volume and mounts it twice, with the caching of profile $1.
set_up_volume() {
  local profile=$1 options=() option
  mkdir -p "$work/brick" "$work/a" "$work/b"
  "${gluster_cli[@]}" volume create "$volume" "$host:$work/brick" force >/dev/null || return 1
  if [ "$profile" = coherent ]; then
    for option in write-behind open-behind quick-read stat-prefetch io-cache read-ahead \
      readdir-ahead; do
      "${gluster_cli[@]}" volume set "$volume" "performance.$option" off >/dev/null || return 1
    done
    options=(-o direct-io-mode=enable,attribute-timeout=0,entry-timeout=0)
  fi
  "${gluster_cli[@]}" volume start "$volume" >/dev/null || return 1
  for file in /var/run/gluster/vols/"$volume"/*.pid; do
    [ -e "$file" ] && cp "$file" "$run/brick-$(basename "$file")"
  done
  for side in a b; do
    mount -t glusterfs "${options[@]}" -o "log-file=$work/log/mount-$side.log" \
      "$host:/$volume" "$work/$side" || return 1
    pgrep -f -- "--volfile-id=/$volume $work/$side\$" >"$run/client-$side.pid"
  done
}

# ---- The workload ------------------------------------------------------------

# Writer $1 on mount $2: $adds rounds of an add, every third round an edit of
# the entry before, every fourth a delete of the one before that. Its ledger
# says what each command was about to do ("try") and what it did ("done");
# the output of a failed command goes to its failure log. The command runs
# with its pid in a file, so that it can be killed in the middle.
writer() {
  local id=$1 side=$2 i
  local file=$work/$side/team.vapwd
  attempt() {
    local op=$1 name=$2
    shift 2
    echo "try $op $name" >>"$work/log/ledger-$id"
    "$cli" "$@" >"$work/log/out-$id" 2>&1 &
    echo $! >"$run/command-$id.pid"
    if wait $!; then
      echo "done $op $name" >>"$work/log/ledger-$id"
    else
      grep -v "^vaultara-cli: warning" "$work/log/out-$id" >>"$work/log/failures-$id"
    fi
    rm -f "$run/command-$id.pid"
  }
  for i in $(seq 1 "$adds"); do
    attempt add "w$id-$i" add "$file" "w$id-$i" --user "user$id"
    if [ $((i % 3)) = 0 ]; then
      attempt edit "w$id-$((i - 1))" edit "$file" "w$id-$((i - 1))" --user "edited$id"
    fi
    if [ $((i % 4)) = 0 ]; then
      attempt rm "w$id-$((i - 2))" --yes rm "$file" "w$id-$((i - 2))"
    fi
  done
}

# The reader: lists the entries on mount b until stopped; counts good lists.
reader() {
  local file=$work/b/team.vapwd out
  while :; do
    if out=$("$cli" ls "$file" 2>&1); then
      echo ok >>"$work/log/reads"
    else
      echo "$out" >>"$work/log/failures-reader"
    fi
  done
}

# The desktop program logged in on mount a, under a display of its own; it
# reads the file a few times a second to show other programs' changes.
start_desktop() {
  [ -x "$desktop" ] || { echo "team-test: note: $desktop is not built; no desktop"; return; }
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "team-test: note: no $tool; no desktop"; return; }
  done
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/log/xvfb.log" 2>&1 &
  echo $! >"$run/xvfb.pid"
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  exec 3>&-
  local display=":$(head -n1 "$work/display")" file=$work/a/team.vapwd
  (unset QT_QPA_PLATFORM WAYLAND_DISPLAY; DISPLAY=$display exec "$desktop" "$file") \
    >"$work/log/desktop.log" 2>&1 &
  echo $! >"$run/desktop.pid"
  local id
  id=$(DISPLAY=$display timeout 30 xdotool search --sync --name "^Vaultara - Open Password File\$" 2>/dev/null | head -n1)
  if [ -z "$id" ]; then
    fail "the desktop showed no login"
    return
  fi
  DISPLAY=$display xdotool windowactivate --sync "$id" >/dev/null 2>&1
  DISPLAY=$display xdotool type --delay 20 "$VAULTARA_PASSWORD"
  DISPLAY=$display xdotool key Return
  DISPLAY=$display timeout 30 xdotool search --sync --name "^Vaultara Password Manager - \[" \
    >/dev/null 2>&1 || fail "the desktop did not open the file"
}

# Expected entries from the ledgers: present ones, and the names of the
# killed writer's last command, which may have been done or not.
expected() {
  python3 - "$work/log" <<'EOF'
import glob, os, sys
present, either = set(), set()
for ledger in sorted(glob.glob(os.path.join(sys.argv[1], "ledger-*"))):
    last_try = None
    for line in open(ledger):
        state, op, name = line.split()
        if state == "try":
            last_try = (op, name)
            continue
        last_try = None
        if op == "add":
            present.add(name)
        elif op == "rm":
            present.discard(name)
    if last_try and os.path.basename(ledger) == "ledger-4":
        either.add(last_try[1])
print(" ".join(sorted(present - either)))
print(" ".join(sorted(either)))
EOF
}

# Checks the file as mount $1 shows it.
check_mount() {
  local side=$1 file=$work/$1/team.vapwd names
  if ! names=$("$cli" ls "$file" 2>"$work/log/ls-$side.err"); then
    fail "mount $side: the file does not list: $(cat "$work/log/ls-$side.err")"
    return
  fi
  local lines
  lines=$(expected)
  local must may
  must=$(sed -n 1p <<<"$lines")
  may=$(sed -n 2p <<<"$lines")
  local name
  for name in $must; do
    grep -qx "$name" <<<"$names" || fail "mount $side: $name was stored and is missing"
  done
  while read -r name; do
    [ -z "$name" ] && continue
    grep -qw -- "$name" <<<"$must $may" || fail "mount $side: $name is there, though deleted or never stored"
  done <<<"$names"
  local check
  check=$("$zephyron" check "$file" 2>&1) || fail "mount $side: zephyron check: $check"
  local ids
  ids=$("$zephyron" dump "$file\\!Products" 2>/dev/null | python3 -c '
import json, sys
records = [json.loads(line) for line in sys.stdin if line.strip()]
ids = [r.get("PRO:SYSID", r.get("SYSID")) for r in records]
print(len(ids), len(set(ids)))')
  [ "$(awk '{print $1}' <<<"$ids")" = "$(awk '{print $2}' <<<"$ids")" ] ||
    fail "mount $side: an entry id is used twice ($ids)"
  echo "$(wc -l <<<"$names") entries" >"$work/log/count-$side"
}

one_run() {
  local profile=$1 number=$2
  rm -rf "$work/log"/ledger-* "$work/log"/failures-* "$work/log"/reads "$work/log"/count-*
  set_up_volume "$profile" || { fail "$profile: the volume could not be set up"; return; }
  "$cli" init "$work/a/team.vapwd" --kdf-ms 1 >/dev/null 2>"$work/log/init.err" ||
    { fail "$profile: init: $(cat "$work/log/init.err")"; return; }
  start_desktop
  writer 1 a & echo $! >"$run/writer-1.pid"
  writer 2 b & echo $! >"$run/writer-2.pid"
  writer 3 a & echo $! >"$run/writer-3.pid"
  writer 4 b & echo $! >"$run/writer-4.pid"
  reader & echo $! >"$run/reader.pid"
  # Writer 4 is killed halfway through its rounds, with a command running,
  # at a random moment of it: at times in its key derivation, at times while
  # it commits.
  local victim=""
  for _ in $(seq 3000); do
    [ "$(cat "$work/log/ledger-4" 2>/dev/null | grep -c '^done')" -ge $((adds / 2)) ] && break
    sleep 0.05
  done
  for _ in $(seq 400); do
    victim=$(cat "$run/command-4.pid" 2>/dev/null)
    [ -n "$victim" ] && break
    sleep 0.02
  done
  kill -STOP "$(cat "$run/writer-4.pid")" 2>/dev/null
  sleep "0.$((RANDOM % 5 + 2))$((RANDOM % 10))"
  local killed_during
  killed_during=$(tail -n1 "$work/log/ledger-4" 2>/dev/null)
  {
    [ -n "$victim" ] && kill -9 "$victim"
    kill -9 "$(cat "$run/writer-4.pid")"
    wait "$(cat "$run/writer-4.pid")"
  } 2>/dev/null
  rm -f "$run/writer-4.pid" "$run/command-4.pid"
  echo "team-test: writer 4 killed at: ${killed_during:-its start}"
  for w in 1 2 3; do
    wait "$(cat "$run/writer-$w.pid")" 2>/dev/null
    rm -f "$run/writer-$w.pid"
  done
  if [ -e "$run/desktop.pid" ] && ! kill -0 "$(cat "$run/desktop.pid")" 2>/dev/null; then
    fail "$profile: the desktop program ended during the run"
  fi
  stop_pids
  check_mount a
  check_mount b
  local refused unexplained stale
  refused=$(cat "$work/log"/failures-[0-9] 2>/dev/null | grep -c . )
  stale=$(cat "$work/log"/failures-[0-9] 2>/dev/null | grep -c "serves stale data")
  unexplained=$(cat "$work/log"/failures-* 2>/dev/null |
    grep -v "serves stale data" | grep -vi "^vaultara-cli: warning" | grep -c "corrupt\|Invalid Record\|wrong master password")
  [ "$unexplained" = 0 ] || fail "$profile: $unexplained commands failed on a damaged file"
  local stored done_commands
  done_commands=$(cat "$work/log"/ledger-* | grep -c "^done")
  echo "team-test: $profile run $number: $done_commands commands done, $refused refused" \
    "($stale for stale data), $(cat "$work/log/reads" 2>/dev/null | wc -l) lists read," \
    "mount a: $(cat "$work/log/count-a" 2>/dev/null), mount b: $(cat "$work/log/count-b" 2>/dev/null)"
  if [ "$refused" -gt 0 ]; then
    cat "$work/log"/failures-[0-9] | sort | uniq -c | sort -rn | head -5 | sed 's/^/team-test:   /'
  fi
  unmount_all
  remove_volume
}

for profile in "${profiles[@]}"; do
  for number in $(seq 1 "$runs"); do
    one_run "$profile" "$number"
  done
done
if [ "$failures" -gt 0 ]; then
  echo "team-test: $failures failures"
  exit 1
fi
echo "team-test: passed"
