# Shared by scripts/run and scripts/test: configure and build one build folder.
# shellcheck shell=bash
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Lets checkouts in different folders share compiled objects.
export CCACHE_BASEDIR="$ROOT"
# Debug line tables name the build folder; objects are shared regardless.
export CCACHE_NOHASHDIR=1

# A development database key, generated once per build folder and never committed.
dev_key() {
  local dir="$1"
  mkdir -p "$dir"
  if [ ! -s "$dir/dev-database-key" ]; then
    od -An -tx1 -N32 /dev/urandom | tr -d ' \n' > "$dir/dev-database-key"
  fi
  cat "$dir/dev-database-key"
}

# Wall seconds of the phases so far, as "name seconds" lines in $PHASES (when set).
phase_start() { PHASE_T0=$SECONDS; }
phase_end() { [ -n "${PHASES:-}" ] && echo "$1 $((SECONDS - PHASE_T0))" >> "$PHASES"; return 0; }

configure_and_build() {
  local dir="$1"; shift
  local key
  key="$(dev_key "$dir")"
  phase_start
  # clang: GCC 12 miscompiles temporaries (lambdas among them) inside co_await expressions.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DHALVEX_DATABASE_KEY="$key" "$@" >/dev/null
  phase_end configure
  phase_start
  cmake --build "$dir" --parallel "$(nproc)"
  phase_end build
}
