#!/usr/bin/env bash
# The installed tree: every file of the program where a desktop looks for it.
# Usage: installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
id=net.veltrane.Phone

expected=(bin/veltrane-phone "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
          "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/veltrane-phone.1)
for size in 16 24 32 48 64 72 96 128; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# The subsets of the captions' faces, cut from the faces this machine has.
for face in NotoSerifCJKSC-Bold NotoSansCJKSC-Regular; do
  expected+=("share/veltrane-phone/caption-fonts/$face.otf")
done

cmake --install "$build" --prefix "$work/usr" >/dev/null
# The guard module of the web processes, in the program's own folder of the library folder,
# whichever that is (lib, or lib/<triplet> as Debian builds it).
module="$(cd "$work/usr" && find lib* -path '*/veltrane-phone/web-process-extensions/libveltrane-strip-guard.so' | head -n 1)"
expected+=("${module:-lib/veltrane-phone/web-process-extensions/libveltrane-strip-guard.so}")
failed=0
for file in "${expected[@]}"; do
  if [ ! -f "$work/usr/$file" ]; then echo "not installed: $file"; failed=1; fi
done
unexpected="$(cd "$work/usr" && find . -type f | sed 's|^\./||' | sort |
              grep -v -x -F -f <(printf '%s\n' "${expected[@]}") || true)"
if [ -n "$unexpected" ]; then echo "installed but not the program's: $unexpected"; failed=1; fi
[ "$failed" -eq 0 ] && echo "installed tree complete"
exit "$failed"
