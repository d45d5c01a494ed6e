#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/ and runs every test (core, UI on the offscreen platform, fuzz corpus replays).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DNIBORA_SANITIZE=ON -DNIBORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build-test" -j "$(nproc)"
cd "$here/build-test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 900
