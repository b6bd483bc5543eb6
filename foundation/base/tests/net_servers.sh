#!/bin/sh
# Starts or stops the loopback test servers of net_servers.py.
# Usage: net_servers.sh start|stop STATE_FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
state=$2
stop() {
  if [ -f "$state/pid" ]; then
    kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/pid"
  fi
}
case $1 in
  start)
    stop
    mkdir -p "$state"
    rm -rf "$state/ftp" "$state/ports.txt" "$state/tls.log"
    # Debian's own interpreter: it carries python3-pyftpdlib.
    nohup /usr/bin/python3 "$here/net_servers.py" "$state" >"$state/servers.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    i=0
    while [ ! -f "$state/ports.txt" ]; do
      i=$((i + 1))
      if [ $i -gt 200 ] || ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
        echo "net_servers: the servers did not start" >&2
        cat "$state/servers.log" >&2
        exit 1
      fi
      sleep 0.05
    done
    cat "$state/ports.txt"
    ;;
  stop) stop ;;
esac
