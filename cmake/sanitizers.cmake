# -DKELVA_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer. Every report is
# fatal: UBSan recovers from none (-fno-sanitize-recover=all) and ASan stops at its first; leak detection and
# halt_on_error are set at run time by scripts/test-asan, which builds this way into build-asan (-O0 -g1, the
# benchmarks left out) and runs every test there; .ci/run runs it after scripts/test.
option(KELVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KELVA_SANITIZE)
  set(kelva_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${kelva_sanitize_flags})
  add_link_options(${kelva_sanitize_flags})
endif()
