#!/usr/bin/env bash
# Builds the host's fuzz targets (host/fuzz, clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz/ and runs them one after another.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]   fuzz each target that long (default 60)
#   scripts/fuzz.sh --smoke [target...]                replay each seed corpus, then fuzz a few seconds
#
# Seeds live in host/fuzz/corpus/<target>/ and are only read; what a run finds
# goes to build-fuzz/corpus/<target>/, so the repository keeps small seeds. A
# crash, a sanitizer report, a hang (an input taking over one second of
# processor time, host/fuzz/fuzz_check.hpp; the wall-clock limit here is wider,
# as a shared machine can keep a process waiting) or a run past the memory
# limit fails the run; its input is in build-fuzz/artifacts/ and belongs, once
# minimised (-minimize_crash=1) and fixed, in the seed corpus.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

smoke=0
seconds=60
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  seconds="${VELDRANE_FUZZ_SMOKE_SECONDS:-2}"
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi

# VELDRANE_FUZZ_BUILD builds elsewhere (a clean build beside a long run's corpus).
BUILD="${VELDRANE_FUZZ_BUILD:-$ROOT/build-fuzz}"
if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ cmake -S host/fuzz -B "$BUILD" -DCMAKE_BUILD_TYPE=Fuzz >/dev/null
fi
cmake --build "$BUILD" -j2 >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$BUILD"/bin/fuzz_*; do targets+=("${binary##*/fuzz_}"); done
fi

mkdir -p "$BUILD/logs" "$BUILD/artifacts"
failed=()
printf '%-18s %10s %8s %8s %6s %7s  %s\n' target runs cov ft corpus cpu-s result
for target in "${targets[@]}"; do
  seeds="$ROOT/host/fuzz/corpus/$target"
  dict="$ROOT/host/fuzz/dict/$target.dict"
  found="$BUILD/corpus/$target"
  if ((smoke)); then found="$(mktemp -d)"; fi
  mkdir -p "$found"
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
        -artifact_prefix="$BUILD/artifacts/$target-")
  [[ -f "$dict" ]] && args+=(-dict="$dict")
  log="$BUILD/logs/$target.log"
  result=ok
  # The processor time it got: on a shared machine the wall-clock limit is an upper bound.
  TIMEFORMAT='%U %S'
  times="$({ time "$BUILD/bin/fuzz_$target" "${args[@]}" "$found" "$seeds" >"$log" 2>&1; } 2>&1)" || result=FAILED
  cpu="$(awk '{ printf "%.0f", $1 + $2 }' <<<"$times")"
  if ((smoke)); then rm -rf "$found"; fi
  # The last status line: "#<runs> DONE cov: <edges> ft: <features> corp: <entries>/<size> ...".
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  runs="$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")"
  corp="$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")"
  printf '%-18s %10s %8s %8s %6s %7s  %s\n' "$target" "${runs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$cpu" "$result"
  if [[ "$result" != ok ]]; then
    failed+=("$target")
    grep -E 'ERROR|SUMMARY|invariant broken|runtime error|Test unit written' "$log" | head -n 8 >&2 || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]} (logs in $BUILD/logs/)" >&2
  exit 1
fi
