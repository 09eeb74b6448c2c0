#!/bin/sh
# run_golden.sh RUNNER PROGRAM — runs one golden program and compares what it printed; with a
# NAME.trace.csv beside it, also the trace table it writes with --trace.
runner="$1"
program="$2"
base="${program%.*}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
args=""
[ -f "$base.args" ] && args="$(cat "$base.args")"
trace=""
[ -f "$base.trace.csv" ] && trace="--trace $tmp/trace.csv"
stdin=/dev/null
[ -f "$base.stdin" ] && stdin="$base.stdin"
# From the program's own folder, so that NAME.args can name files beside it (--input NAME.data).
# shellcheck disable=SC2086
(cd "$(dirname "$program")" && "$runner" $args $trace "$program" <"$stdin" >"$tmp/out" 2>"$tmp/err")
status=$?
expected_status=0
[ -f "$base.status" ] && expected_status="$(cat "$base.status")"
: >"$tmp/empty"
expected_out="$base.out"; [ -f "$expected_out" ] || expected_out="$tmp/empty"
expected_err="$base.err"; [ -f "$expected_err" ] || expected_err="$tmp/empty"
ok=0
if ! cmp -s "$tmp/out" "$expected_out"; then
  echo "standard output differs:"; diff "$expected_out" "$tmp/out" | head -40; ok=1
fi
if ! cmp -s "$tmp/err" "$expected_err"; then
  echo "standard error differs:"; diff "$expected_err" "$tmp/err" | head -20; ok=1
fi
if [ -n "$trace" ] && ! cmp -s "$tmp/trace.csv" "$base.trace.csv"; then
  echo "trace table differs:"; diff "$base.trace.csv" "$tmp/trace.csv" | head -40; ok=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; ok=1
fi
exit $ok
