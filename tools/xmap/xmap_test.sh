#!/bin/bash
# xmap end to end: 30 generated text maps are packed, the last one is shown
# from the pack, the pack mounts with "30 maps loaded.", and maps survive
# convert and unpack. Bad input ends with a message and a non-zero code.
set -u
XMAP="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

maps=()
for i in $(seq 1 30); do
  f="$WORK/level$i.map"
  printf 'MAPT\r\nWI4\r\nHE2\r\nAUxmap test\r\nMNLevel %d\r\nMP#%02d#\r\nMPS  @\r\nEXTime=%d\r\nXX\r\n' "$i" "$i" "$((i * 100))" > "$f"
  maps+=("$f")
done

"$XMAP" pack "$WORK/all.mpk" "${maps[@]}" > /dev/null || fail "pack"
[ "$(head -c 4 "$WORK/all.mpk")" = "RIFF" ] || fail "not a RIFF file"

out=$("$XMAP" --log "$WORK/show.log" show "$WORK/all.mpk" --index 29) || fail "show --index 29"
grep -qx 'Map 29: "30"' <<< "$out" || fail "entry name: $out"
grep -qx 'Map name: Level 30' <<< "$out" || fail "map name: $out"
grep -qx '#30#' <<< "$out" || fail "first row: $out"
grep -qx 'S  @' <<< "$out" || fail "second row: $out"
grep -qx '  Time=3000' <<< "$out" || fail "extra line: $out"
grep -q '^(XMapPackUnit, TXMapPack.Load) 30 maps loaded\.' "$WORK/show.log" || fail "log: $(cat "$WORK/show.log")"

list=$("$XMAP" show "$WORK/all.mpk") || fail "show pack"
grep -q '^Maps: 30$' <<< "$list" || fail "pack list: $list"
grep -qx '  M29' <<< "$list" || fail "chain: $list"

# Convert round trip through every form.
cp "$WORK/level7.map" "$WORK/r.map"
for m in B W X T; do
  "$XMAP" convert "$WORK/r.map" "$WORK/r2.map" --mode $m > /dev/null || fail "convert $m"
  mv "$WORK/r2.map" "$WORK/r.map"
done
cmp -s "$WORK/r.map" "$WORK/level7.map" || fail "convert round trip changed the map"

# Unpack writes every map.
"$XMAP" unpack "$WORK/all.mpk" "$WORK/out" --mode T > /dev/null || fail "unpack"
[ "$(ls "$WORK/out" | wc -l)" = 30 ] || fail "unpack count"
cmp -s "$WORK/out/30.map" "$WORK/level30.map" || fail "unpacked map 30 differs"

# Repeated names, also against an entry's number, never overwrite a map.
"$XMAP" pack "$WORK/dup.mpk" "$WORK/level1.map" "$WORK/level2.map" "$WORK/level3.map" "$WORK/level4.map" \
  --names 03,x,x,03 > /dev/null || fail "pack with repeated names"
"$XMAP" unpack "$WORK/dup.mpk" "$WORK/dup" > /dev/null || fail "unpack repeated names"
[ "$(ls "$WORK/dup" | wc -l)" = 4 ] || fail "repeated names: $(ls "$WORK/dup")"
cmp -s "$WORK/dup/03.map" "$WORK/level1.map" || fail "the first 03 was overwritten"

# Errors: message on standard error, non-zero exit code.
expect_error() {
  local code=$1; shift
  err=$("$XMAP" "$@" 2>&1 > /dev/null); rc=$?
  [ "$rc" = "$code" ] || fail "xmap $* exited $rc, expected $code"
  [ -n "$err" ] || fail "xmap $* printed no error"
}
printf 'junk' > "$WORK/junk.map"
expect_error 1 show "$WORK/missing.map"
expect_error 1 show "$WORK/junk.map"
expect_error 1 show "$WORK/all.mpk" --index 30
expect_error 1 pack "$WORK/bad.mpk" "$WORK/level1.map" "$WORK/junk.map"
expect_error 2 convert "$WORK/level1.map" "$WORK/x.map" --mode Q
expect_error 2 frobnicate
expect_error 2 pack "$WORK/bad.mpk" "$WORK/level1.map" --names a,b
[ ! -e "$WORK/bad.mpk" ] || fail "a failed pack left a file"
"$XMAP" --help | grep -q '^usage: xmap' || fail "--help"
echo "xmap end-to-end checks passed"
