#!/usr/bin/env bash
# A damaged progress file (not an archive, empty, cut short) never stops the
# game: it starts with no progress and the short title, one warning names
# the file, the file is kept as "Quillmoor.vmu.bad" byte for byte, and the
# next won level writes a valid progress file again.
source "$(dirname "$0")/flow-common.bash"
make_pack "0" ""

# A valid progress file to cut short: level 0 won once.
press RETURN; win RETURN; press ESCAPE; press ESCAPE
run valid "next=-1 T2 S1 L0 S1 T1"
cp "$work/Quillmoor.vmu" "$dir/valid.vmu"
size=$(stat -c %s "$dir/valid.vmu")

for damage in not-an-archive empty cut-short; do
  rm -f "$work"/Quillmoor.vmu*
  case $damage in
    not-an-archive) printf 'Hello, I am not an archive at all.\n' > "$work/Quillmoor.vmu" ;;
    empty) : > "$work/Quillmoor.vmu" ;;
    cut-short) head -c $((size - 5)) "$dir/valid.vmu" > "$work/Quillmoor.vmu" ;;
  esac
  cp "$work/Quillmoor.vmu" "$dir/damaged.vmu"
  press RETURN            # New game
  win RETURN              # level 0, won
  press ESCAPE; press ESCAPE
  allow_warnings=1
  run "$damage" "next=-1 T2 S1 L0 S1 T1"
  allow_warnings=0
  # The archive layer reports a damaged archive on its own line when it
  # mounts one; the store's warning is the one that tells the player.
  warnings=$(tr -d '\r' < "$dir/$damage.log" | grep -a '^\[' | grep -av '^\[MAD4LowLevelUnit, TMAD4LowLevel.Mount\] Damaged archive Quillmoor.vmu: ')
  [ "$(printf '%s\n' "$warnings" | grep -c .)" -eq 1 ] || fail "$damage: warnings: $warnings"
  printf '%s\n' "$warnings" | grep -q '^\[KVLVMUUnit, TVMU.Create\] Damaged progress file Quillmoor.vmu (.*) set aside as Quillmoor.vmu.bad; starting with no progress$' \
    || fail "$damage: warning: $warnings"
  cmp -s "$dir/damaged.vmu" "$work/Quillmoor.vmu.bad" || fail "$damage: the damaged file was not kept as it was"
  # The new file holds the won level; the file set aside stays untouched.
  press ESCAPE
  run "$damage-after" "next=1 T1"   # and no warning now
  cmp -s "$dir/damaged.vmu" "$work/Quillmoor.vmu.bad" || fail "$damage: the file set aside changed"
done
echo "drive flow-damaged: ok"
