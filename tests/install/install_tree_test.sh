#!/bin/sh
# Installs the build into a scratch DESTDIR and checks the tree: the desktop entry passes
# desktop-file-validate, the icon is a PNG, and the installed binary runs headless with
# the installed resources (no assets folder beside it) without mapping the libraries only
# some runs use.
#   install_tree_test.sh <build dir>
set -eu
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/usr
root="$scratch/root"

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

fail() { echo "install tree: $*" >&2; exit 1; }
for f in bin/handduel share/applications/handduel.desktop \
         share/icons/hicolor/256x256/apps/handduel.png share/handduel/Text; do
    [ -e "$root$prefix/$f" ] || fail "missing $prefix/$f"
done
[ ! -e "$root$prefix/bin/assets" ] || fail "resources installed beside the binary"
desktop-file-validate "$root$prefix/share/applications/handduel.desktop"
head -c 8 "$root$prefix/share/icons/hicolor/256x256/apps/handduel.png" | od -An -tx1 | tr -d ' \n' |
    grep -qx '89504e470d0a1a0a' || fail "the icon is not a PNG"

# The loader maps at start only what every run calls: not libpq (opened when a PostgreSQL
# store is named), SDL_mixer (when a window's sound starts) or SDL_image (the tests').
needed=$(readelf -d "$root$prefix/bin/handduel" | grep NEEDED) || fail "cannot read the binary's libraries"
for lib in libpq libSDL2_mixer libSDL2_image; do
    if echo "$needed" | grep -q "\[$lib"; then fail "the binary links $lib at start"; fi
done

# The game's data and settings go to a scratch home, never the caller's.
mkdir -p "$scratch/data" "$scratch/config"
XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    "$root$prefix/bin/handduel" --headless --seconds 1 > "$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log" >&2; fail "the installed binary did not run headless"; }
if grep -qi "cannot\|missing\|error" "$scratch/run.log"; then
    cat "$scratch/run.log" >&2
    fail "the installed binary reported a problem"
fi
echo "install tree: ok"
