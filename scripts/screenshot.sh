#!/usr/bin/env bash
# Starts Kestrano on the demo shop under Xvfb (no desktop needed) and saves a
# screenshot of the screen after a few seconds: ./scripts/screenshot.sh [OUT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-kestrano-screenshot.png}"
wait_s="${2:-8}"
./scripts/setup.sh
command -v import >/dev/null || { sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo";
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends imagemagick; }
export KESTRANO_HOME="${KESTRANO_HOME:-$HOME/Kestrano-demo}"
[ -f "$KESTRANO_HOME/Data/General.mdb" ] || ./build/src/kestrano-admin init --demo "$KESTRANO_HOME"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  ./build/src/kestrano & pid=\$!
  sleep $wait_s
  import -window root '$out'
  kill \$pid"
echo "Saved $out"
