#!/bin/sh
# The two commands for a machine that has nothing yet, not even make:
#   ./bootstrap.sh run    installs what building and running need, make among it, then `make run`
#   ./bootstrap.sh test   installs what the tests need besides, then `make test`
# Later on, `make run` and `make test` do the same.
set -eu
case ${1:-} in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")"
scripts/install-deps.sh "$1"
exec make "$1"
