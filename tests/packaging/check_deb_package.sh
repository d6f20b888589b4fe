#!/usr/bin/env bash
# Builds the .deb with CPack into a scratch folder and checks it the way a Debian user would:
# its runtime dependencies, its file list, its version, and lintian without errors.
# Usage: check_deb_package.sh BUILD_DIR DEBIAN_VERSION
set -euo pipefail
build_dir=$1
debian_version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
}
deb=$(find "$out" -maxdepth 1 -name 'vexamor_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "cpack produced no vexamor_*.deb"; cat "$out/cpack.log"; exit 1; }

fail=0
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dependency_names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libglib2.0-0 libc6 libstdc++6 libpango-1.0-0 libcairo2 libqpdf29 fonts-liberation2; do
    if ! grep -qxF "$library" <<<"$dependency_names"; then
        echo "the package does not depend on $library"
        fail=1
    fi
done
[ "$(dpkg-deb -f "$deb" Package)" = vexamor ] || { echo "wrong package name"; fail=1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$debian_version" ] || { echo "wrong version"; fail=1; }

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vexamor ./usr/bin/vexamor-cli \
            ./usr/share/applications/com.vexamor.app.desktop \
            ./usr/share/metainfo/com.vexamor.app.metainfo.xml \
            ./usr/share/icons/hicolor/256x256/apps/com.vexamor.app.png; do
    grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; fail=1; }
done

# Errors fail the check; warnings and notes are shown for the reader.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail=1

exit $fail
