# Sourced by scripts/build.sh and scripts/test-asan: the configure options that follow CI. Under CI=true
# (set by .ci/run) warnings are errors and the benchmarks are not built; otherwise the developer's build
# has both as usual. They are passed on every configure, so a build folder never keeps the other mode.
if [ "${CI:-}" = "true" ]; then
  ci_options=(-DKELVA_WERROR=ON -DKELVA_BENCHMARKS=OFF)
else
  ci_options=(-DKELVA_WERROR=OFF -DKELVA_BENCHMARKS=ON)
fi
