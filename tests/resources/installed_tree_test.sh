#!/usr/bin/env bash
# The installed tree and the .deb: every file of the program, and the run-time dependencies
# declared. Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
id=net.veltrane.Phone

expected=(bin/veltrane-phone "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
          "share/icons/hicolor/scalable/apps/$id.svg")
for size in 16 24 32 48 64 72 96 128; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done

cmake --install "$build" --prefix "$work/usr" --component Unspecified >/dev/null
failed=0
for file in "${expected[@]}"; do
  if [ ! -f "$work/usr/$file" ]; then echo "not installed: $file"; failed=1; fi
done

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb="$(ls "$work"/pkg/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libgtkmm-4.0 libwebkitgtk-6.0 libgtk-4 fonts-noto-cjk xdg-utils; do
  if [[ "$depends" != *"$needed"* ]]; then echo "not declared: $needed in: $depends"; failed=1; fi
done
contents="$(dpkg-deb -c "$deb")"
for file in "${expected[@]}"; do
  if [[ "$contents" != *"./usr/$file"* ]]; then echo "not packaged: $file"; failed=1; fi
done
[ "$failed" -eq 0 ] && echo "installed tree and package complete"
exit "$failed"
