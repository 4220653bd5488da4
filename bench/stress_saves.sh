#!/usr/bin/env bash
# A longer run of the concurrent-saves stress than the test's, with other
# seeds: PROGRAMS save_worker processes save random orders, hand-overs,
# returns, edits and deletes on ITEMS items of a fresh shop for SECONDS; each
# then checks that what it was told was saved is stored, and the shop's
# invariants are checked. Needs a build (./scripts/setup.sh).
#
#   bench/stress_saves.sh [SECONDS] [PROGRAMS] [ITEMS] [FIRST_SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
programs="${2:-4}"
items="${3:-4}"
seed="${4:-$RANDOM}"
admin=build/src/kestrano-admin
worker=build/tests/save_worker

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export KESTRANO_DB_PASSWORD="stress-$seed"
mkdir -p "$HOME"
printf '%s\n' "stress-admin" "stress-admin" | "$admin" init "$work/shop" --year 2024 >/dev/null
"$admin" --folder "$work/shop" generate --items "$items" --orders 0 --seed "$seed" >/dev/null

echo "$programs programs, $items items, $seconds s, seeds from $seed"
pids=()
for n in $(seq 1 "$programs"); do
  "$worker" stress "$work/shop" $((seed + n)) $((seconds * 1000)) "P$n" > "$work/P$n.out" 2> "$work/P$n.err" &
  pids+=($!)
done
failed=0
for n in $(seq 1 "$programs"); do
  if ! wait "${pids[$((n - 1))]}"; then failed=1; cat "$work/P$n.err"; fi
  cat "$work/P$n.out"
done
if ! "$worker" check "$work/shop"; then failed=1; fi
[ "$failed" -eq 0 ] && echo "sound" || { echo "BROKEN"; exit 1; }
