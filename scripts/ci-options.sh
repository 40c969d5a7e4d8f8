# Sourced by scripts/build.sh and scripts/test-asan: the configure options that follow CI. Under CI=true
# (set by .ci/run) warnings are errors and the sources, the benchmarks' too, are compiled in batches
# (cmake/unity.cmake); scripts/build.sh then builds with light optimisation and no debug information
# (ci_build_flags) and the test code without optimisation, since CI only runs the tests and each benchmark once
# (the test kelva_bench_brief). Otherwise the developer's build has file-by-file compiles and -O2 with line
# tables as usual. Both build the benchmarks, as scripts/test does. They are passed on every configure, so a
# build folder never keeps the other mode.
if [ "${CI:-}" = "true" ]; then
  ci_options=(-DKELVA_WERROR=ON -DKELVA_BENCHMARKS=ON -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=10
    -DKELVA_TESTS_UNOPTIMISED=ON)
  ci_build_flags="-O1 -DNDEBUG"
else
  ci_options=(-DKELVA_WERROR=OFF -DKELVA_BENCHMARKS=ON -DCMAKE_UNITY_BUILD=OFF -DKELVA_TESTS_UNOPTIMISED=OFF)
  ci_build_flags="-O2 -g -DNDEBUG"
fi
