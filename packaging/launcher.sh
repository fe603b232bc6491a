#!/bin/sh
# Starts Veldrane from the folder this launcher lives in, wherever that was
# unpacked or installed (a link to it, as /usr/bin/veldrane, works too).
here=$(dirname "$(readlink -f "$0")")
exec "$here/bin/veldrane" "$@"
