#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export ENGINE_HEADLESS=1 ALSOFT_DRIVERS=null
# GL, X11 and audio drivers keep memory for the life of the process.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_TESTS=ON -DENGINE_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
cd build-test
# GL and process tests need a display: use the one we have, or start a virtual one. Under heavy
# load the leak checker's tracer now and then stops on the software GL driver's threads; a test
# that fails is run once more, and only a second failure counts.
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2 "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2 "$@"
fi
