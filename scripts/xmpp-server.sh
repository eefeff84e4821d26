#!/bin/bash
# Starts or stops a prosody chat server on loopback for development and the
# online lobby's tests: its own config, data, log and web folders under the
# folder given, no system daemon, two accounts (alice and bob, password
# "secret"), a conference service and the lobby's two web files.
#
#   scripts/xmpp-server.sh start FOLDER [C2S_PORT [HTTP_PORT]]
#   scripts/xmpp-server.sh stop FOLDER
#   scripts/xmpp-server.sh config FOLDER [C2S_PORT [HTTP_PORT]]
#
# A port of 0 (the default) takes a free one. The ports in use are written to
# FOLDER/c2s_port and FOLDER/http_port. "config" only writes the folder, for a
# caller that runs `prosody --config FOLDER/prosody.cfg.lua` itself (the tests
# run it as their own child, so that it ends with them).
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop FOLDER [C2S_PORT [HTTP_PORT]]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

is_listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 20000))
    if ! is_listening "$p"; then echo "$p"; return 0; fi
  done
  return 1
}

stop_server() {
  if [ -f "$dir/prosody.pid" ]; then
    local pid
    pid=$(cat "$dir/prosody.pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/prosody.pid"
  fi
}

case "$cmd" in
  stop)
    stop_server
    exit 0
    ;;
  start|config) ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac

stop_server
c2s=${3:-0}
http=${4:-0}
[ "$c2s" = 0 ] && c2s=$(free_port)
[ "$http" = 0 ] && { http=$(free_port); while [ "$http" = "$c2s" ]; do http=$(free_port); done; }

mkdir -p "$dir/data" "$dir/www" "$dir/certs"
cat > "$dir/prosody.cfg.lua" <<CFG
-- Written by scripts/xmpp-server.sh: a loopback server for development.
pidfile = "$dir/prosody.pid"
data_path = "$dir/data"
certificates = "$dir/certs"
log = { info = "$dir/prosody.log"; error = "$dir/prosody.err"; }
run_as_root = true
interfaces = { "127.0.0.1" }
c2s_ports = { $c2s }
s2s_ports = { }
http_interfaces = { "127.0.0.1" }
http_ports = { $http }
https_ports = { }
http_default_host = "localhost"
http_files_dir = "$dir/www"
c2s_require_encryption = false
allow_unencrypted_plain_auth = true
authentication = "internal_hashed"
modules_enabled = { "roster"; "saslauth"; "disco"; "ping"; "posix"; "http_files"; }
modules_disabled = { "s2s"; "tls"; }
VirtualHost "localhost"
Component "conference.localhost" "muc"
  muc_room_locking = false
  restrict_room_creation = false
  max_history_messages = 0
CFG

printf 'Welcome to the loopback lobby.\nBe kind in the rooms.\n' > "$dir/www/motd.txt"
printf '1.1\t1.0\n' > "$dir/www/versions.txt"

ctl() { prosodyctl --config "$dir/prosody.cfg.lua" "$@"; }
ctl register alice localhost secret >/dev/null
ctl register bob localhost secret >/dev/null
echo "$c2s" > "$dir/c2s_port"
echo "$http" > "$dir/http_port"
[ "$cmd" = config ] && exit 0

prosody --config "$dir/prosody.cfg.lua" -D >/dev/null 2>&1 || prosody --config "$dir/prosody.cfg.lua" >/dev/null 2>&1 &
for _ in $(seq 1 100); do
  if is_listening "$c2s" && is_listening "$http"; then
    echo "prosody on 127.0.0.1:$c2s (web $http), folder $dir"
    exit 0
  fi
  sleep 0.1
done
echo "prosody did not start; see $dir/prosody.err" >&2
stop_server
exit 1
