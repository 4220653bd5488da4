#!/usr/bin/env bash
# Installs what Kestrano needs on Debian 12 and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config qt6-base-dev qt6-svg-dev libgl-dev libsqlcipher-dev libsodium-dev
          libcli11-dev libkainjow-mustache-dev libxlsxwriter-dev libminizip-dev libbenchmark-dev xvfb
          xauth unzip libpq-dev postgresql-15 libzint-dev qt6-charts-dev libqt6opengl6-dev zbar-tools
          lintian help2man appstream dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  if [[ " ${missing[*]} " == *" postgresql-15 "* ]]; then
    # The tests start throw-away clusters of their own (scripts/pg-test-cluster.sh): keep the
    # package from creating the distribution's main cluster, which nothing uses and which an
    # init system would start at every boot.
    $sudo mkdir -p /etc/postgresql-common/createcluster.d
    echo "create_main_cluster = false" |
      $sudo tee /etc/postgresql-common/createcluster.d/kestrano-no-main-cluster.conf >/dev/null
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_type="${KESTRANO_BUILD_TYPE:-RelWithDebInfo}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" -DKESTRANO_WERROR="$werror" >/dev/null
cmake --build build -j"$(nproc)"
