#!/usr/bin/env bash
# The game's progress on disks that fail: a small file system that fills up mid-session, and a file system that
# stops dead (nothing more reaches the disk) right after a level end and right after a clean exit. In each, the
# level stored on the disk is never behind the last level the game reported as won and stored. Needs root (it
# mounts file systems); elsewhere it says so and is skipped (status 77).
#
#   progress_on_failing_disks.sh GAME STORE_CHECK SHUT_DOWN_FILE_SYSTEM
set -euo pipefail
game=$1 check=$2 shut_down=$3
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: mounting small file systems needs root"
  exit 77
fi
work=$(mktemp -d)
mounts=() loops=()
cleanup() {
  for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || true; done
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $1" >&2
  echo "--- stdout" >&2
  grep -v '^$' "$work/out" | tail -15 >&2 || true
  echo "--- stderr" >&2
  cat "$work/err" >&2 || true
  exit 1
}
# The level the game stores after the last level end it logged ("autoplay: level N finished|failed").
last_stored() {
  sed -n 's/^autoplay: level \([0-9]*\) \(finished\|failed\).*/\1 \2/p' "$work/out" | tail -1 |
    awk '{ print ($2 == "finished") ? $1 + 1 : $1 }'
}
level_ends() { grep -c '^autoplay: level' "$work/out" || true; }
wait_for_level_ends() {
  for _ in $(seq 1 1500); do
    [ "$(level_ends)" -ge "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
stored_level() {
  local result
  result=$("$check" "$1") || fail "the progress file is unusable: $result"
  echo "${result#level }"
}
play() {
  "$game" --headless --autoplay --seed 5 --store "$1" "${@:2}" >"$work/out" 2>"$work/err" &
  pid=$!
}
ext4_disk() {
  truncate -s 16M "$work/$1.img"
  mkfs.ext4 -q "$work/$1.img"
  local loop
  loop=$(losetup -f --show "$work/$1.img") || {
    echo "skipped: no loop device to make a disk of"
    exit 77
  }
  loops+=("$loop")
  mkdir -p "$work/$1"
  mount "$loop" "$work/$1"
  mounts+=("$work/$1")
}
# What reached the disk: the file system mounted afresh after it stopped, its journal played.
remount() {
  umount "$work/$1"
  mount "${loops[-1]}" "$work/$1"
}

echo "1. a 512 kB file system fills up mid-session and is freed later"
mkdir -p "$work/small"
mount -t tmpfs -o size=512k tmpfs "$work/small" || {
  echo "skipped: cannot mount a tmpfs"
  exit 77
}
mounts+=("$work/small")
store="$work/small/progress.db"
play "$store" --levels 8
wait_for_level_ends 1 || fail "no level ended"
dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null || true
before=$(level_ends)
wait_for_level_ends $((before + 2)) || fail "no two level ends on the full disk"
rm "$work/small/filler"
wait "$pid" || [ $? -eq 3 ] || fail "the game stopped with status $?"
[ "$(grep -c 'Not saving progress' "$work/err")" -eq 1 ] || fail "not one warning on stderr for the full disk"
grep -q 'Progress is saved again' "$work/err" || fail "the game never said it saved again"
if grep -q '^error:' "$work/out"; then fail "error lines in the log"; fi
levels=$(sed -n 's/^autoplay: level \([0-9]*\) .*/\1/p' "$work/out" | tr '\n' ' ')
[ "$(echo "$levels" | wc -w)" -eq "$(echo "$levels" | tr ' ' '\n' | sort -un | grep -c .)" ] ||
  fail "a level was given again after it was won: $levels"
[ "$(stored_level "$store")" -eq "$(last_stored)" ] ||
  fail "stored level $(stored_level "$store"), the game's last was $(last_stored)"
echo "   levels $levels played, stored level $(stored_level "$store")"

echo "2. the file system stops dead right after a level end, mid-session"
ext4_disk mid
store="$work/mid/progress.db"
play "$store" --levels 20
wait_for_level_ends 2 || fail "no two level ends"
"$shut_down" "$work/mid"
reported=$(last_stored)
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
remount mid
[ "$(stored_level "$store")" -ge "$reported" ] ||
  fail "stored level $(stored_level "$store") on the disk, the game had reported level $reported stored"
echo "   stored level $(stored_level "$store") on the disk, $reported reported"

echo "3. the file system stops dead right after a clean exit"
ext4_disk exit
store="$work/exit/progress.db"
play "$store" --levels 3
wait "$pid" || [ $? -eq 3 ] || fail "the game stopped with status $?"
"$shut_down" "$work/exit"
remount exit
[ "$(stored_level "$store")" -eq "$(last_stored)" ] ||
  fail "stored level $(stored_level "$store") on the disk, the game had stored $(last_stored)"
[ ! -s "$store-wal" ] || fail "the log still holds progress after a clean exit"
echo "   stored level $(stored_level "$store") on the disk"
echo "progress held on every failing disk"
