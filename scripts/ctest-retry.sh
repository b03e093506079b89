#!/usr/bin/env bash
# Runs ctest with the given arguments from the current build folder. Under heavy load the leak
# checker's tracer now and then fails on the software GL driver's threads ("LeakSanitizer has
# encountered a fatal error") after a test has passed: those tests, and only those, run once
# more. Any other failure, a timeout above all, fails the run at once.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --output-on-failure "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] && exit 0
# The failed tests' names, each with whether its output shows the tracer's failure.
mapfile -t verdicts < <(awk '
  function close_block() { if (name != "") print (flake ? "flake " : "fault ") name; name = "" }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    close_block()
    if ($0 ~ /\*\*\*|Failed|Not Run/ && $0 !~ / Passed /) { name = $4; flake = 0 }
    next
  }
  /^ +Start +[0-9]+: / { close_block(); next }
  name != "" && /LeakSanitizer has encountered a fatal error/ { flake = 1 }
  END { close_block() }' "$log")
retry=()
for v in "${verdicts[@]}"; do
  case "$v" in
    flake\ *) retry+=("${v#flake }") ;;
    *) echo "Failed, not retried: ${v#fault }"; exit "$rc" ;;
  esac
done
[ ${#retry[@]} -eq 0 ] && exit "$rc"
echo "The leak checker's tracer failed in: ${retry[*]}; running those once more"
pattern=""
for t in "${retry[@]}"; do pattern+="${pattern:+|}^${t//./\\.}\$"; done
# Keep the caller's options (timeout, jobs), but not its selection.
opts=()
skip=0
for a in "$@"; do
  if [ $skip -eq 1 ]; then skip=0; continue; fi
  case "$a" in
    -R|-E|-L|-LE) skip=1 ;;
    *) opts+=("$a") ;;
  esac
done
ctest --output-on-failure "${opts[@]}" -R "$pattern"
