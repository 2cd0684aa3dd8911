#!/usr/bin/env bash
# Runs the client against a development game server that this script starts on
# loopback, and checks that the game logged on and printed the server's reply.
#   client_with_devserver.sh DEVSERVER CLIENT [CLIENT OPTIONS...]
# Both programs are bounded in time; the server is stopped however the client ends.
set -u
devserver=$1
client=$2
shift 2
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

timeout 60 "$devserver" --tcp-port 0 --udp-port 0 </dev/null >"$work/server.txt" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^tcp 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.txt")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "the development game server did not start:"; cat "$work/server.txt"
  exit 1
fi

timeout 60 "$client" --server "127.0.0.1:$port" "$@" >"$work/client.txt" 2>&1
status=$?
cat "$work/client.txt"
if [ "$status" -ne 0 ]; then
  echo "the client ended with status $status"
  exit 1
fi
for want in "logged on: welcome:resupdater" "reply: hello from resupdater"; do
  if ! grep -qF "$want" "$work/client.txt"; then
    echo "the client's output lacks '$want'"
    exit 1
  fi
done
