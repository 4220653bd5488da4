#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests of the server mode.
#
#   pg-test-cluster.sh start DIR   creates and starts a fresh cluster whose data lives in DIR (a
#                                  cluster left there by an earlier run is stopped and removed
#                                  first), writes the libpq connection string of its maintenance
#                                  database into DIR/conninfo and prints it
#   pg-test-cluster.sh stop DIR    stops it and removes DIR; nothing running is no error
#
# The server trusts every connection, so it listens on a Unix socket only, in a directory of its
# own that only its owner can enter: ${TMPDIR:-/tmp}/kpg-<uid>-<hash of DIR>, short because a
# socket's path is limited to about 107 bytes. PostgreSQL refuses to run as root: run as root,
# the script runs the server as the postgres system user, and root still reaches the socket.
set -euo pipefail

die() { echo "pg-test-cluster: $*" >&2; exit 1; }
warn() { echo "pg-test-cluster: $*" >&2; }

if [ $# -ne 2 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
action=$1
dir=$(realpath -m -- "$2")
[ "$dir" != / ] || die "refusing to use / as the cluster's folder"
cd /   # the server's user may not be allowed into the caller's working folder

port=5432
user=kestrano
start_timeout=${KESTRANO_PG_START_TIMEOUT:-60}
marker="$dir/kestrano-pg-test-cluster"
rundir="${TMPDIR:-/tmp}"
rundir="${rundir%/}/kpg-$(id -u)-$(printf '%s' "$dir" | sha1sum | cut -c1-8)"

as_root=false
[ "$(id -u)" -eq 0 ] && as_root=true

# Runs a command as the server's user.
as_server() {
  if $as_root; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Debian's pg_config --bindir names the client programs only; the server's are per version.
find_bindir() {
  if [ -n "${KESTRANO_PG_BINDIR:-}" ]; then
    echo "$KESTRANO_PG_BINDIR"
  elif [ -x /usr/lib/postgresql/15/bin/postgres ]; then
    echo /usr/lib/postgresql/15/bin
  else
    find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1
  fi
}

# Whether PID is a running PostgreSQL server. A lock file left by a killed run may name a PID
# that another program has since been given; that one is left alone.
is_server() {
  local cmd
  [ -r "/proc/$1/cmdline" ] || return 1
  cmd=$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -n 1) || return 1
  [ "${cmd##*/}" = postgres ] || [ "${cmd##*/}" = postmaster ]
}

# Stops the server of a cluster in DIR, wherever its data was kept, and, if its data folder was
# removed under it, the server still holding the socket. SIGINT is the fast shutdown: sessions
# are ended, nothing is waited for.
stop_server() {
  local lock pid waited
  for lock in "$dir/data/postmaster.pid" "$rundir/data/postmaster.pid" "$rundir/.s.PGSQL.$port.lock"; do
    [ -f "$lock" ] || continue
    pid=$(head -n 1 "$lock" 2>/dev/null | tr -d ' ') || continue
    if ! [[ "$pid" =~ ^[0-9]+$ ]] || ! is_server "$pid"; then continue; fi
    kill -INT "$pid" 2>/dev/null || { warn "could not stop the server (PID $pid)"; continue; }
    waited=0
    while is_server "$pid" && [ $waited -lt 300 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    if is_server "$pid"; then
      warn "the server (PID $pid) did not stop in 30 s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
}

# Removes DIR and the socket folder, but never a folder this script did not make.
remove_cluster() {
  if [ -d "$dir" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$dir")" ]; then
    die "$dir is not empty and holds no cluster of this script; not removing it"
  fi
  stop_server
  rm -rf -- "$dir" "$rundir"
}

if [ "$action" = stop ]; then
  remove_cluster
  exit 0
fi

bindir=$(find_bindir)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  die "no PostgreSQL server programs in ${bindir:-/usr/lib/postgresql/*/bin} (scripts/setup.sh installs them)"
fi
if $as_root; then
  id postgres >/dev/null 2>&1 || die "running as root, but there is no postgres user to run the server"
fi
[ ${#rundir} -le 90 ] || die "the socket folder's path $rundir is too long for a Unix socket; set TMPDIR to a shorter one"

remove_cluster

mkdir -p -- "$dir"
echo "A throw-away PostgreSQL cluster of scripts/pg-test-cluster.sh; its stop removes this folder." >"$marker"
# A plain mkdir: the folder must be new, not one somebody else made in a shared /tmp.
mkdir -m 700 -- "$rundir" || die "could not create the socket folder $rundir"
if $as_root; then
  chown postgres: "$dir" "$rundir"
  as_server test -w "$rundir" -a -x "$rundir" ||
    die "the postgres user cannot reach $rundir; set TMPDIR to a folder it can reach"
fi

# The data lives in DIR, unless the postgres user cannot reach it (a build folder under /root):
# then beside the socket.
base=$dir
if ! as_server test -w "$dir" -a -x "$dir"; then
  warn "the postgres user cannot reach $dir; keeping the data in $rundir"
  base=$rundir
fi
data="$base/data"
log="$base/server.log"

as_server "$bindir/initdb" -D "$data" --auth=trust -U "$user" --encoding=UTF8 --locale=C \
  --no-sync --no-instructions >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  die "initdb failed"
}

# A throw-away cluster: durability costs time and buys nothing.
cat >>"$data/postgresql.conf" <<EOF

# scripts/pg-test-cluster.sh
listen_addresses = ''
unix_socket_directories = '$rundir'
port = $port
max_connections = 200
shared_buffers = 128MB
fsync = off
synchronous_commit = off
full_page_writes = off
EOF

as_server "$bindir/pg_ctl" start -D "$data" -l "$log" -w -t "$start_timeout" >/dev/null || {
  tail -n 20 "$log" >&2 || true
  die "the server did not start (its log: $log)"
}

# Asked by the caller, not the server's user: the tests connect as the caller.
waited=0
until "$bindir/pg_isready" -q -h "$rundir" -p "$port" -U "$user" -d postgres; do
  if [ $waited -ge $((start_timeout * 10)) ]; then
    tail -n 20 "$log" >&2 || true
    die "the server does not accept connections on $rundir after $start_timeout s (its log: $log)"
  fi
  sleep 0.1
  waited=$((waited + 1))
done

# libpq quotes a value with spaces, quotes or backslashes.
conninfo_value() {
  local v=$1
  if [[ "$v" =~ [[:space:]\'\\] ]] || [ -z "$v" ]; then
    v=${v//\\/\\\\}
    v=${v//\'/\\\'}
    v="'$v'"
  fi
  printf '%s' "$v"
}
conninfo="host=$(conninfo_value "$rundir") port=$port user=$user dbname=postgres"
echo "$conninfo" >"$dir/conninfo"
echo "$conninfo"
