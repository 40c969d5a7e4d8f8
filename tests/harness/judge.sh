# Sourced by the checks of the test phase (tests/CMakeLists.txt): judges one try of a phase.
#   judge <what> <the status wanted: 0, or any other for a failure> <the status> <what the phase said> <words wanted...>
# Shows what the phase said, and counts in `failures` a status of the other kind and each of the words it did not say.
judge() {
  local what=$1 wanted=$2 status=$3 said=$4 words
  shift 4
  echo "$said"
  if { [ "$wanted" -eq 0 ] && [ "$status" -ne 0 ]; } || { [ "$wanted" -ne 0 ] && [ "$status" -eq 0 ]; }; then
    echo "** $what: status $status"
    failures=$((failures + 1))
  fi
  for words in "$@"; do
    if ! grep -qF -- "$words" <<<"$said"; then
      echo "** $what: no '$words'"
      failures=$((failures + 1))
    fi
  done
}
