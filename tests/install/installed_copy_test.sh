#!/usr/bin/env bash
# An installed copy plays on its own. `cmake --install` puts the game in a scratch prefix, which is then
# moved (nothing may remember where it was installed); the program runs through a symbolic link in a
# third folder (it must find its data from its own real file, not from the link), in a mount
# namespace where the source tree and the build tree are covered by empty folders, so that reading
# either fails. There it wins level 0 and draws a frame from the installed art; --data overrides the
# installed data; and with no data folder left it names every place it looked.
#   installed_copy_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for tree in "$source" "$build"; do
  case "$(realpath "$scratch")/" in
    "$(realpath "$tree")"/*) fail "the scratch folder $scratch lies in $tree, which the runs hide" ;;
  esac
done

env -u DESTDIR cmake --install "$build" --prefix "$scratch/installed" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
mkdir "$scratch/moved"
mv "$scratch/installed" "$scratch/moved/prefix"
prefix=$(realpath "$scratch/moved/prefix")

[ -x "$prefix/bin/inkbounce" ] || fail "no program at bin/inkbounce"
for folder in scenes prefabs art anims sounds; do
  [ -d "$prefix/share/inkbounce/$folder" ] || fail "no $folder/ in share/inkbounce"
done
[ ! -e "$prefix/share/inkbounce/samples" ] || fail "the engine samples were installed"
desktop-file-validate "$prefix/share/applications/inkbounce.desktop" ||
  fail "the desktop entry is not valid"
rsvg-convert "$prefix/share/icons/hicolor/scalable/apps/inkbounce.svg" -o "$scratch/icon.png" ||
  fail "the icon does not draw"

mkdir "$scratch/links"
ln -s "$prefix/bin/inkbounce" "$scratch/links/inkbounce"

# Runs a command with the source and build trees covered by empty read-only folders (a tree inside
# the other is covered with it), from the scratch folder, in a mount namespace of its own (and, for a
# user other than root, a user namespace that lets it mount). Prints the exit code, keeps the output
# in $scratch/out.log.
namespaces=(--mount)
[ "$(id -u)" = 0 ] || namespaces+=(--map-root-user)
isolated() {
  local code=0
  (cd "$scratch" && unshare "${namespaces[@]}" bash -c '
    set -e
    for tree in "$2" "$1"; do
      if [ -d "$tree" ]; then mount -t tmpfs -o ro,size=4k hidden "$tree"; fi
    done
    for tree in "$1" "$2"; do
      if [ -n "$(ls -A "$tree" 2>/dev/null)" ]; then echo "$tree is still visible" >&2; exit 99; fi
    done
    shift 2
    exec "$@"' hide "$source" "$build" "$@") >"$scratch/out.log" 2>&1 || code=$?
  echo "$code"
}

# Level 0's hint: the press at its marker after the first second, the aim at 82 degrees.
cat >"$scratch/win.script" <<'SCRIPT'
wait 1.1
press -0.70 -3.50
frames 1
move -0.5608 -2.5097
frames 1
release
wait 2
expect sound StarHit
expect pref LevelReached 1
wait 6
expect scene 1
screenshot shot.png
SCRIPT

code=$(isolated "$scratch/links/inkbounce" --headless --scene 0 --script win.script --screen 540x960)
[ "$code" = 0 ] || { cat "$scratch/out.log" >&2; fail "the installed copy did not win level 0 (exit $code)"; }
[ "$(head -c 4 "$scratch/shot.png" | tail -c 3)" = PNG ] || fail "no screenshot of the installed art"

mkdir "$scratch/other-data"
code=$(isolated "$prefix/bin/inkbounce" --headless --scene 0 --script win.script --data other-data)
grep -qF 'other-data/scenes/Boot.json: missing' "$scratch/out.log" && [ "$code" = 1 ] ||
  { cat "$scratch/out.log" >&2; fail "--data did not override the installed data (exit $code)"; }

mv "$prefix/share/inkbounce" "$prefix/share/inkbounce-gone"
code=$(isolated "$scratch/links/inkbounce" --headless --scene 0 --script win.script)
expected="inkbounce: no game data folder found; looked for
  $prefix/share/inkbounce (installed beside the program)
  $source/data (the build tree's)
name the data folder with --data DIR"
[ "$code" = 1 ] && [ "$(cat "$scratch/out.log")" = "$expected" ] ||
  { cat "$scratch/out.log" >&2; fail "without data the message is not the expected one (exit $code)"; }

echo "the installed copy plays from $prefix with the source and build trees hidden"
