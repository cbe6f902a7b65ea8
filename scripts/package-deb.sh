#!/usr/bin/env bash
# Builds the Debian package from a finished build:
#   package-deb.sh <build-dir> <version> <release-date> <mark-bundle-tool>
# The packaged executable is stripped and carries the packaging kind "deb";
# the one in the build folder is left as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
version="$2"
date="$3"
mark="$4"
arch="$(dpkg --print-architecture)"
id=com.quorveltech.pigmora
stage="$build/deb-root"
out="$build/pigmora_${version}_${arch}.deb"

rm -rf "$stage"
install -d "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/share/applications" "$stage/usr/share/metainfo" \
  "$stage/usr/share/doc/pigmora" "$stage/usr/share/icons/hicolor/scalable/apps"

strip --strip-all -o "$stage/usr/bin/pigmora.stripped" "$build/pigmora"
"$mark" "$stage/usr/bin/pigmora.stripped" "$stage/usr/bin/pigmora" deb
rm "$stage/usr/bin/pigmora.stripped"

install -m 0644 "$root/packaging/linux/$id.desktop" "$stage/usr/share/applications/$id.desktop"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$root/packaging/linux/$id.metainfo.xml.in" \
  >"$stage/usr/share/metainfo/$id.metainfo.xml"
install -m 0644 "$root/host/config/icon/pigmora-icon.svg" "$stage/usr/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  dir="$stage/usr/share/icons/hicolor/${size}x${size}/apps"
  install -d "$dir"
  rsvg-convert -w "$size" -h "$size" -o "$dir/$id.png" "$root/host/config/icon/pigmora-icon.svg"
done
cat >"$stage/usr/share/doc/pigmora/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Pigmora
Upstream-Contact: Quorvel Tech LTD <support@quorveltech.com>

Files: *
Copyright: 2026 Quorvel Tech LTD
License: proprietary
 All rights reserved by Quorvel Tech LTD.
COPYRIGHT
chmod -R u=rwX,go=rX "$stage/usr"
chmod 0755 "$stage/usr/bin/pigmora"

# Dependencies from the shared libraries the executable links; the tool wants
# a source package's control file in the folder it runs in.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/debian"
printf 'Source: pigmora\n\nPackage: pigmora\nArchitecture: any\n' >"$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -e "$stage/usr/bin/pigmora" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

cat >"$stage/DEBIAN/control" <<CONTROL
Package: pigmora
Version: $version
Architecture: $arch
Maintainer: Quorvel Tech LTD <support@quorveltech.com>
Installed-Size: $(du -sk "$stage/usr" | cut -f1)
Depends: $depends
Section: graphics
Priority: optional
Homepage: https://quorveltech.com/
Description: Color studio for designers and branding teams
 Harmony palettes with locked colors, a palette manager, bulk generation,
 gradients, brand kits, an eyedropper and image extraction, a WCAG 2.1
 contrast checker, projects, history and exports, in an encrypted local
 workspace with encrypted backups.
CONTROL

dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
echo "package: $out"
