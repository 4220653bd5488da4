#!/usr/bin/env bash
# Installs, builds, creates a demo shop when there is none, and starts Kestrano on it.
# KESTRANO_HOME chooses the shop folder (default ~/Kestrano-demo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export KESTRANO_HOME="${KESTRANO_HOME:-$HOME/Kestrano-demo}"
if [ ! -f "$KESTRANO_HOME/Data/General.mdb" ]; then
  echo "Creating a demo shop in $KESTRANO_HOME: choose the passwords of its two users."
  ./build/src/kestrano-admin init --demo "$KESTRANO_HOME"
fi
exec ./build/src/kestrano "$@"
