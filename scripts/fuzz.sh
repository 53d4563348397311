#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) and runs them
# from their seed corpora. Fails on any crash, hang or sanitizer report.
#
#   scripts/fuzz.sh                  every target, FUZZ_BUDGET seconds in all
#                                    (default 480), shared out evenly
#   scripts/fuzz.sh TARGET...        those targets, FUZZ_SECONDS each (default 60)
#   scripts/fuzz.sh TARGET --long    one long run: FUZZ_LONG_SECONDS (default
#                                    1800, at least 30 minutes) with several
#                                    workers (--workers N, default half the
#                                    cores, at least 2)
#   scripts/fuzz.sh --list           the targets
#
# A target is fuzz/<name>_fuzz.cpp with its seed corpus in fuzz/corpus/<name>/;
# TARGET is <name> or <name>_fuzz. Every run works in a directory of its own
# (a copy of the seeds, the failing inputs, the log); each fuzzing process,
# every worker included, writes its files in a scratch directory of its own
# under it. Long runs keep theirs in fuzz-out/<name>/ with the grown corpus;
# short runs keep only what failed, in fuzz-out/<name>/ as well.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
long=0
workers=""
targets=()
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --workers) shift; workers="${1:?--workers needs a number}" ;;
    --workers=*) workers="${1#--workers=}" ;;
    --list) list=1 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("${1%_fuzz}") ;;
  esac
  shift
done

all=()
for source in fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  all+=("${name%_fuzz}")
done
if [ "$list" = 1 ]; then
  printf '%s\n' "${all[@]}"
  exit 0
fi
if [ ${#targets[@]} -eq 0 ]; then
  [ "$long" = 1 ] && { echo "fuzz: --long runs one target; name it" >&2; exit 2; }
  targets=("${all[@]}")
fi
for t in "${targets[@]}"; do
  if [ ! -f "fuzz/${t}_fuzz.cpp" ]; then
    echo "fuzz: no target $t (see scripts/fuzz.sh --list)" >&2
    exit 2
  fi
done

if [ "$long" = 1 ]; then
  seconds="${FUZZ_LONG_SECONDS:-1800}"
  if [ -z "$workers" ]; then
    workers=$(( $(nproc) / 2 ))
    [ "$workers" -lt 2 ] && workers=2
  fi
elif [ -n "${FUZZ_SECONDS:-}" ] || [ ${#targets[@]} -lt ${#all[@]} ]; then
  seconds="${FUZZ_SECONDS:-60}"
else
  seconds=$(( ${FUZZ_BUDGET:-480} / ${#targets[@]} ))
  [ "$seconds" -lt 5 ] && seconds=5
fi

echo "fuzz: building ${#targets[@]} target(s) with clang into $build_dir"
if [ ! -f "$build_dir/build.ninja" ]; then
  # Warnings are the ordinary builds' business (the sanitizer build makes
  # them errors under clang); a fuzzing build takes the code as it is.
  CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DAPPMGR_FUZZ=ON -DAPPMGR_TESTS=OFF \
    -DAPPMGR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" --target "${targets[@]/%/_fuzz}" -- -j"$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
  dir="$work/$t"
  mkdir -p "$dir/corpus" "$dir/scratch"
  if [ -d "fuzz/corpus/$t" ]; then cp -r "fuzz/corpus/$t/." "$dir/corpus/"; fi
  args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -close_fd_mask=1
        -artifact_prefix="$dir/")
  how="1 worker"
  if [ "$long" = 1 ]; then
    args+=(-fork="$workers")
    how="$workers worker(s)"
  fi
  echo "fuzz: $t for ${seconds}s, $how"
  status=0
  # Leaks are looked for too: what a program's end leaves behind that its
  # state still points to is not one, storage nothing points to is. The
  # CPU emulator library's own storage is left out (scripts/lsan.supp).
  (cd "$dir" && FUZZ_SCRATCH="$dir/scratch" ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$OLDPWD/scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    "$OLDPWD/$build_dir/fuzz/${t}_fuzz" "${args[@]}" corpus >"$dir/log" 2>&1) || status=$?
  stats="$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1 || true)"
  execs="$(sed -E 's/^#([0-9]+).*/\1/' <<<"$stats")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$stats")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$stats")"
  corp="$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$stats")"
  crashes=$(find "$dir" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'timeout-*' \
    -o -maxdepth 1 -name 'oom-*' -o -maxdepth 1 -name 'leak-*' | wc -l)
  if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  echo "fuzz: $t: ${execs:-?} executions, coverage ${cov:-?} (features ${ft:-?}), corpus ${corp:-?}, crashes $crashes, ${seconds}s, $how"
  if [ "$long" = 1 ] || [ "$crashes" -ne 0 ]; then
    mkdir -p "fuzz-out/$t"
    rm -rf "fuzz-out/$t/corpus"
    cp -r "$dir/corpus" "$dir/log" "fuzz-out/$t/"
    find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
      -o -name 'leak-*' \) -exec cp {} "fuzz-out/$t/" \;
    echo "$t ${execs:-?} ${cov:-?} ${ft:-?} ${corp:-?} $crashes ${seconds} $workers" \
      >"fuzz-out/$t/figures"
  fi
  if [ "$crashes" -ne 0 ]; then
    failed+=("$t")
    echo "fuzz: $t FAILED; the log and the input are in fuzz-out/$t/:"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$dir/log" | head -n 20 || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failing targets: ${failed[*]}"
  exit 1
fi
echo "fuzz: every target ran without a finding"
