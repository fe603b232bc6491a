#!/bin/sh
# Stands between the app and its agent for bench/startup.ts: writes the time
# (ns since the epoch) at which the first command line arrives to the file
# named by $1, and passes every line on to the agent command that follows.
# The agent starts at once, as it would without this wrapper; it reads from a
# FIFO that this script fills.
set -u
stamp="$1"
shift
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/stdin"
"$@" <"$dir/stdin" &
agent=$!
{
  if IFS= read -r first; then
    date +%s%N >"$stamp"
    printf '%s\n' "$first"
    cat
  fi
} >"$dir/stdin"
status=0
wait "$agent" || status=$?
exit "$status"
