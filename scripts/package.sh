#!/usr/bin/env bash
# Builds the Debian package of Kestrano, dist/kestrano_<version>_amd64.deb, with CPack.
#
#   scripts/package.sh                   a Release build of its own in build-package/
#   scripts/package.sh --build-dir DIR   packs an existing build instead (the tests' build,
#                                        so that CI compiles once)
#   --output DIR                         where the package goes (default: dist/)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-package
out_dir=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir="$2"; shift 2 ;;
    --output) out_dir="$2"; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--output DIR]" >&2; exit 2 ;;
  esac
done

if [ "$build_dir" = build-package ]; then
  # Debian's hardening (fortified functions, read-only relocations, bind now),
  # without debug information the package would only strip again.
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get "$1"; }
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DKESTRANO_BUILD_TESTS=OFF -DKESTRANO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >&2
elif [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  echo "$build_dir is no configured build of Kestrano" >&2
  exit 2
fi
# The package's path alone goes to standard output.
cmake --build "$build_dir" -j"${KESTRANO_JOBS:-$(nproc)}" >&2

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
(cd "$build_dir" && cpack -G DEB -B "$out_dir" >/dev/null)
rm -rf "$out_dir/_CPack_Packages"
deb="$(ls -t "$out_dir"/kestrano_*.deb | head -n 1)"
echo "$deb"
