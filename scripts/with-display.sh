#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a light window manager
# (window operations need one) and a session bus (notifications need one).
set -euo pipefail
display_num=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display_num" ] || [ -e "/tmp/.X$display_num-lock" ]; do
  display_num=$((display_num + 1))
done
export DISPLAY=":$display_num"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X$display_num" ] && break
  sleep 0.1
done
openbox >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
dbus-run-session -- "$@"
