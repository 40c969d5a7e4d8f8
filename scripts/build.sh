#!/usr/bin/env bash
# Configures and builds into build/ (program folder: build/program, benchmarks: build/bench). With target names
# it builds only those: scripts/run builds the program and the files of its folder, scripts/test everything.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
source "$root/scripts/ci-options.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$ci_build_flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$ci_build_flags" "${ci_options[@]}" "${launcher[@]}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build -j "$(nproc)" "${targets[@]}"
