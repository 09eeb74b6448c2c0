#!/bin/sh
# output_limit.sh RUNNER — the runner's default output limit (200000 characters, as the console's)
# stops an endless program; --max-output 0 lets a program print more.
runner="$1"
dir="$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$1"; exit 1; }

"$runner" "$dir/glossa_output_limit.kuv" >"$tmp/out" 2>"$tmp/err"
[ $? = 1 ] || fail "endless output: exit status $? instead of 1"
[ "$(cat "$tmp/err")" = "Η έξοδος ξεπέρασε το όριο της δοκιμαστικής έκδοσης." ] || fail "endless output: $(cat "$tmp/err")"
# Every character written is in the BMP: characters are UTF-16 units, as the console counts.
chars=$(LC_ALL=C.UTF-8 wc -m <"$tmp/out")
[ "$chars" -gt 200000 ] && [ "$chars" -le 200020 ] || fail "endless output: $chars characters written"

cat >"$tmp/long.kuv" <<'PROGRAM'
ΠΡΟΓΡΑΜΜΑ Πολλή_έξοδος
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι
ΑΡΧΗ
  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 30000
    ΓΡΑΨΕ 'γραμμή', ι
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
PROGRAM
"$runner" --max-output 0 "$tmp/long.kuv" >"$tmp/out" 2>"$tmp/err" || fail "--max-output 0: exit status $?"
[ "$(wc -l <"$tmp/out")" = 30000 ] || fail "--max-output 0: $(wc -l <"$tmp/out") lines"
"$runner" --max-output 400000 "$tmp/long.kuv" >/dev/null 2>&1 || fail "--max-output 400000: exit status $?"
"$runner" --max-output many "$tmp/long.kuv" >/dev/null 2>&1
[ $? = 2 ] || fail "--max-output many: not refused"
exit 0
