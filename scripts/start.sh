#!/usr/bin/env bash
# Sets everything up, builds the program into build/ and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" --target nibora2 nibora2-cli
exec "$here/build/nibora2" "$@"
