#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the programs with the sample data and starts the game.
# Run as root from anywhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRV_TESTS=OFF -DKRV_BENCH=OFF
cmake --build "$build"
if [ -x "$build/bin/game" ]; then
  exec "$build/bin/game" "$@"
fi
echo "Built everything in $build, but $build/bin/game is missing; see the build output above."
exit 1
