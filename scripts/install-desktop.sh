#!/usr/bin/env bash
# Installs desktop menu entries for the game and the editor for the current user, following the
# freedesktop.org conventions: scripts/install-desktop.sh [PROGRAM_DIR]   (default: build/dist)
#   $XDG_DATA_HOME/applications/skarnid-online.desktop, mapwright.desktop
#   $XDG_DATA_HOME/icons/hicolor/128x128/apps/skarnid-online.png, mapwright.png
# ($XDG_DATA_HOME defaults to ~/.local/share). Running it again replaces them.
set -euo pipefail
cd "$(dirname "$0")/.."
dist="$(cd "${1:-build/dist}" && pwd)"
for f in SkarnidOnline Mapwright Icons/skarnid-online.png Icons/mapwright.png; do
  [ -e "$dist/$f" ] || { echo "install-desktop: $dist/$f is missing (build first)" >&2; exit 1; }
done
data="${XDG_DATA_HOME:-$HOME/.local/share}"
apps="$data/applications"
icons="$data/icons/hicolor/128x128/apps"
mkdir -p "$apps" "$icons"
install -m 644 "$dist/Icons/skarnid-online.png" "$icons/skarnid-online.png"
install -m 644 "$dist/Icons/mapwright.png" "$icons/mapwright.png"

# Exec paths are quoted when they hold blanks, as desktop menus expect.
quote() { printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\\\&/g')"; }
entry() {  # file name comment exec icon categories
  cat > "$apps/$1" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=$2
Comment=$3
Exec=$(quote "$4")
Path=$dist
Icon=$5
Terminal=false
Categories=$6
DESKTOP
  chmod 644 "$apps/$1"
}
entry skarnid-online.desktop "Skarnid Online" "Horizontal-scrolling shoot-'em-up for one to eight players" \
  "$dist/SkarnidOnline" skarnid-online "Game;ArcadeGame;"
entry mapwright.desktop "Mapwright" "Stage editor for Skarnid Online" "$dist/Mapwright" mapwright "Development;Game;"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
echo "Installed the menu entries in $apps"
