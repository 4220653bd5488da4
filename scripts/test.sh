#!/usr/bin/env bash
# Installs, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Debian package of the build above, tried unpacked, away from the source tree.
deb="$(./scripts/package.sh --build-dir build)"
./scripts/package-test.sh "$deb"
