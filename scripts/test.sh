#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export ENGINE_HEADLESS=1 ALSOFT_DRIVERS=null
# The software rasteriser draws on the test's own thread: its worker threads, caught mid-exit by
# the leak checker's tracer, made about one run in six of a GL suite fail after its tests had
# passed. CTest's parallel jobs keep the cores busy instead.
export LP_NUM_THREADS=0
# GL, X11 and audio drivers keep memory for the life of the process.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
jobs=$(nproc)
# Unity batches and line-table debug information keep the build short; the sanitizers' reports
# still name files and lines.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_TESTS=ON -DENGINE_BENCH=ON \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
built=$(date +%s)
cmake --build build-test -j "$jobs"
echo "=== sanitized build: $(( $(date +%s) - built )) s"
cd build-test
# GL and process tests need a display: use the one we have, or start a virtual one.
run=(bash ../scripts/ctest-retry.sh -j "$jobs" --timeout 300 "$@")
tested=$(date +%s)
rc=0
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}" || rc=$?
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}" || rc=$?
fi
echo "=== sanitized tests: $(( $(date +%s) - tested )) s"
exit $rc
