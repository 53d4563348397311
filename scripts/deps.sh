#!/usr/bin/env bash
# Installs the Debian packages for what you are about to do, once: packages
# already present are left alone, so running it again does nothing.
#
#   scripts/deps.sh [PURPOSE...]
#
#   run    what the built programs need at run time
#   build  what building the programs needs (includes run)
#   test   what the tests and benchmarks need (includes build)
#   fuzz   the clang toolchain of the fuzzing and sanitizer builds
#   lint   clang-format and clang-tidy, the code's own gates
#   all    every one of them (the default)
set -euo pipefail

run=(ncurses-base ncurses-bin libtinfo6 libunicorn2 libiso9660-11)
build=(build-essential cmake ninja-build pkg-config ccache
       libtomlplusplus-dev libncurses-dev libunicorn-dev nasm
       libiso9660-dev libcdio-dev nlohmann-json3-dev libvalijson-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev tmux python3
      xorriso genisoimage groff dpkg-dev file)
fuzz=(clang libclang-rt-14-dev)
lint=(clang-format clang-tidy)

purposes=("$@")
if [ ${#purposes[@]} -eq 0 ]; then purposes=(all); fi
packages=()
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    run) packages+=("${run[@]}") ;;
    build) packages+=("${run[@]}" "${build[@]}") ;;
    test) packages+=("${run[@]}" "${build[@]}" "${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    lint) packages+=("${lint[@]}") ;;
    all) packages+=("${run[@]}" "${build[@]}" "${test[@]}" "${fuzz[@]}" "${lint[@]}") ;;
    *) echo "deps: unknown purpose \"$purpose\" (run, build, test, fuzz, lint, all)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    case " ${missing[*]:-} " in *" $p "*) ;; *) missing+=("$p") ;; esac
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: everything for ${purposes[*]} is installed"
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
