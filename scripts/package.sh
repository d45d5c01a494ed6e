#!/usr/bin/env bash
# Builds a Debian package of the program with CPack into build-pkg/:
#   scripts/package.sh  ->  build-pkg/nibora2_<version>_<arch>.deb
# Install it with: sudo apt-get install ./build-pkg/nibora2_*.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build="$here/build-pkg"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DNIBORA_BUILD_TESTS=OFF -DNIBORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target nibora2 nibora2-cli
(cd "$build" && cpack -G DEB)
ls "$build"/nibora2_*.deb
