#!/usr/bin/env bash
# The benchmark helpers that seed a cache of their own end without tearing the registry down: each run
# leaves nothing in the temporary folder it was given.
#   helpers_leave_no_files.sh BENCH_DIR
set -uo pipefail
bench="$1"
failed=0
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
for run in "bank_receipt_frames 60 2" "invoice_list_frames 60 2" "prescription_page_frames 10 1" "page_open_frames 1"; do
  read -r helper args <<< "$run"
  tmp="$(mktemp -d)"
  # shellcheck disable=SC2086
  if ! TMPDIR="$tmp" XDG_RUNTIME_DIR="$runtime" "$bench/$helper" $args > "$runtime/out" 2>&1; then
    echo "$helper failed:"; cat "$runtime/out"; failed=1
  fi
  left="$(find "$tmp" -mindepth 1 -maxdepth 1)"
  if [ -n "$left" ]; then echo "$helper left behind: $left"; failed=1; fi
  rm -rf "$tmp"
done
exit "$failed"
