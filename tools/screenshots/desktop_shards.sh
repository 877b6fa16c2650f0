#!/usr/bin/env bash
# Draws shards of the registered views as on a desktop, each shard in a process of its own on an Xvfb display of
# its own, side by side: the harness spends most of its time waiting for views to settle, so two processes share
# a core well. Fails when one of them fails.
# Usage: desktop_shards.sh XVFB_RUN HARNESS OUT_DIR SHARD_COUNT SHARD...
set -u
xvfb_run=$1 harness=$2 out=$3 count=$4
shift 4
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' TERM INT
for shard in "$@"; do
  "$xvfb_run" -a -n "15${shard}0" -s "-screen 0 1600x1000x24 -nolisten tcp" \
    "$harness" --desktop --size 1600x1000 --shard "$shard/$count" --settle 300 --out "$out" \
    > >(sed -u "s|^|[$shard/$count] |") 2>&1 &
  pids+=($!)
done
rc=0
for pid in "${pids[@]}"; do
  wait "$pid" || rc=1
done
exit $rc
