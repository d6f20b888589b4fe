#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs from it: both
# programs, the desktop entry, the metainfo and the icon in every theme size, consistent with
# each other (appstreamcli validate-tree checks the metainfo against the installed entry), and
# every installed file that states a version states the project's.
# Usage: check_install_tree.sh BUILD_DIR VERSION DEBIAN_VERSION
set -euo pipefail
build_dir=$1
version=$2
debian_version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cmake --install "$build_dir" --prefix "$root/usr" >/dev/null

fail=0
expect_file() {
    if [ ! -f "$root/usr/$1" ]; then
        echo "missing from the install tree: /usr/$1"
        fail=1
    fi
}
expect_file bin/vexamor
expect_file bin/vexamor-cli
expect_file share/applications/com.vexamor.app.desktop
expect_file share/metainfo/com.vexamor.app.metainfo.xml
expect_file share/doc/vexamor/copyright
expect_file share/doc/vexamor/changelog.Debian.gz
expect_file share/man/man1/vexamor.1.gz
expect_file share/man/man1/vexamor-cli.1.gz
expect_file share/man/hr/man1/vexamor.1.gz
expect_file share/man/hr/man1/vexamor-cli.1.gz
for size in 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x${size}/apps/com.vexamor.app.png
    expect_file "$icon"
    if [ -f "$root/usr/$icon" ] && ! file "$root/usr/$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA"; then
        echo "wrong icon size or format: $(file "$root/usr/$icon")"
        fail=1
    fi
done
expect_file share/icons/hicolor/128x128@2/apps/com.vexamor.app.png

[ -x "$root/usr/bin/vexamor" ] || { echo "vexamor is not executable"; fail=1; }

icon_name=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/com.vexamor.app.desktop")
[ "$icon_name" = com.vexamor.app ] || { echo "desktop entry names icon '$icon_name'"; fail=1; }

for page in vexamor vexamor-cli; do
    title=$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1)
    grep -qF "\"Vexamor $version\"" <<<"$title" || { echo "$page.1 states '$title'"; fail=1; }
done
release=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/com.vexamor.app.metainfo.xml" | head -n 1)
[ "$release" = "<release version=\"$version\"" ] || { echo "newest metainfo release: $release"; fail=1; }
entry=$(zcat "$root/usr/share/doc/vexamor/changelog.Debian.gz" | head -n 1)
[[ $entry == "vexamor ($debian_version) "* ]] || { echo "newest changelog entry: $entry"; fail=1; }

desktop-file-validate "$root/usr/share/applications/com.vexamor.app.desktop" || fail=1
appstreamcli validate-tree --no-net "$root" || fail=1

exit $fail
