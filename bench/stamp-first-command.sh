#!/bin/bash
# Stands between the app and its agent for bench/startup.ts: writes the time
# (ns since the epoch) at which the first command line arrives to the file
# named by $1, then starts the agent command that follows with that line and
# everything after it on its standard input.
#
# The line is read before anything else is started, and the clock is the
# shell's own: a program started first (mktemp, date, the agent) would add its
# start to the figure whenever the command came sooner.
set -u
stamp="$1"
shift
IFS= read -r first || exit 0
now="${EPOCHREALTIME/[.,]/}"
printf '%s000\n' "$now" >"$stamp"
{ printf '%s\n' "$first"; exec cat; } | "$@"
