#!/usr/bin/env bash
# Installing the game: into a temporary prefix with cmake --install, and as
# the .deb that CPack makes, unpacked with dpkg -x into a temporary root.
# Each tree must hold every file in its standard place, its menu entry and
# metainfo must pass desktop-file-validate and appstreamcli, and its
# launcher must start the game headless in $XDG_DATA_HOME/quillmoor/ (made
# when missing), play a scripted level and leave the progress and the log
# there, writing nothing into the installed tree.
#   install.sh BUILDDIR XMAP MAD4 GAMEDATA
set -u
build=$(cd "$1" && pwd)
xmap="$2"
mad4="$3"
gamedata="$4"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli dpkg-deb cpack; do
  command -v "$tool" > /dev/null || fail "$tool is missing (bash scripts/setup.sh deps installs it)"
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
app=com.qvsoftworks.quillmoor

# A map pack whose first level has no trigons or circsaws: won at once.
"$mad4" cat "$gamedata" Quillmoor.mpk > "$dir/game.mpk" || fail "cannot read the game's map pack"
"$xmap" unpack "$dir/game.mpk" "$dir/maps" > /dev/null || fail "cannot unpack the game's map pack"
sed -i '/^MP/ s/[12]/./g' "$dir/maps/01.map"
"$xmap" pack "$dir/easy.mpk" "$dir/maps"/*.map > /dev/null || fail "cannot pack the test maps"
# New game, then the first star: the level is won and the progress stored.
printf '5 down RETURN\n6 up RETURN\n12 down RETURN\n13 up RETURN\n' > "$dir/level.txt"
: > "$dir/none.txt"

# check_tree ROOT NAME: ROOT is the installed prefix.
check_tree() {
  local root="$1" name="$2" f size
  for f in bin/quillmoor libexec/quillmoor/quillmoor libexec/quillmoor/Quillmoor.data \
           share/applications/$app.desktop share/metainfo/$app.metainfo.xml share/man/man6/quillmoor.6.gz \
           share/doc/quillmoor/copyright share/doc/quillmoor/changelog.gz; do
    [ -f "$root/$f" ] || fail "$name: $f is missing"
  done
  [ -x "$root/bin/quillmoor" ] || fail "$name: the launcher cannot be run"
  for size in 32 64 128 256; do
    f="$root/share/icons/hicolor/${size}x${size}/apps/quillmoor.png"
    [ -f "$f" ] || fail "$name: no $size pixel icon"
    # The width and height in the PNG header.
    [ "$(od -An -tu1 -j16 -N8 "$f" | tr -s ' ')" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
      fail "$name: the $size pixel icon has another size"
  done
  desktop-file-validate "$root/share/applications/$app.desktop" || fail "$name: desktop-file-validate"
  appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" > "$dir/as.log" 2>&1 ||
    { cat "$dir/as.log"; fail "$name: appstreamcli validate"; }
  zcat "$root/share/man/man6/quillmoor.6.gz" | grep -q '^\.TH QUILLMOOR 6' || fail "$name: the man page"

  local marker="$dir/$name.marker" home="$dir/$name-home" xdg="$dir/$name-xdg/data"
  touch "$marker"
  # Without XDG_DATA_HOME the place is ~/.local/share/quillmoor.
  (unset XDG_DATA_HOME; HOME="$home" "$root/bin/quillmoor" --keys "$dir/none.txt" --frames 3) ||
    fail "$name: the launcher did not start the game (exit code $?)"
  grep -q "Quillmoor V" "$home/.local/share/quillmoor/quillmoor.log" || fail "$name: no log in ~/.local/share/quillmoor"
  # Neither place known: a clear refusal.
  (unset XDG_DATA_HOME HOME; "$root/bin/quillmoor" --frames 1 2> "$dir/err.txt") && fail "$name: started without a home"
  grep -q "neither XDG_DATA_HOME nor HOME" "$dir/err.txt" || fail "$name: no reason given without a home"

  # The level, then a start that reads the progress back.
  mkdir -p "$xdg/quillmoor"
  cp "$dir/easy.mpk" "$xdg/quillmoor/Quillmoor.mpk"
  XDG_DATA_HOME="$xdg" "$root/bin/quillmoor" --keys "$dir/level.txt" --frames 40 || fail "$name: the level run (exit code $?)"
  [ -f "$xdg/quillmoor/Quillmoor.vmu" ] || fail "$name: no progress in \$XDG_DATA_HOME/quillmoor"
  XDG_DATA_HOME="$xdg" "$root/bin/quillmoor" --keys "$dir/none.txt" --frames 3 || fail "$name: the second start"
  tr -d '\r' < "$xdg/quillmoor/quillmoor.log" | grep -q 'Next level: 1$' || fail "$name: the progress was not read back"
  [ -z "$(find "$root" -newer "$marker" -type f)" ] || fail "$name: the game wrote into its installed tree"
}

cmake --install "$build" --prefix "$dir/prefix" > "$dir/install.log" || { cat "$dir/install.log"; fail "cmake --install"; }
check_tree "$dir/prefix" prefix

(cd "$dir" && cpack --config "$build/CPackConfig.cmake" -B "$dir/pkg" > "$dir/cpack.log" 2>&1) ||
  { cat "$dir/cpack.log"; fail "cpack"; }
deb=$(ls "$dir"/pkg/quillmoor_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl1.2debian' || fail "the package does not depend on SDL 1.2: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
dpkg-deb -x "$deb" "$dir/root" || fail "dpkg -x"
check_tree "$dir/root/usr" deb
echo "installed and packaged: $(basename "$deb")"
