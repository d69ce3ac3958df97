#!/usr/bin/env bash
# The Debian package as a user meets it: built by CPack, installed with
# dpkg -i, the launcher's Exec line run on a display with openbox and a tray
# host as a user who is not root, the settings found in that user's
# configuration folder after a verb and exit; root's copy keeps its settings
# out of /usr/bin too; autostart on and off; on a display without a tray
# the notice on stderr and the verbs; then the package removed.
#   scripts/test-package.sh            (make test-package; needs root or sudo)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/linux-x11
user=quorvel-pkgtest

fail() { echo "test-package: FAILED: $*" >&2; exit 1; }
sudo=
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && sudo -n true 2>/dev/null || { echo "test-package: skipped (needs root or sudo)"; exit 0; }
  sudo=sudo
fi
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "install ok installed"; then
  echo "test-package: skipped: a quorvel package is installed on this machine already, and this test would remove it"
  exit 0
fi

echo "test-package: building the package"
(cd "$build" && cpack >/dev/null 2>&1) || fail "cpack failed"
deb=$(ls "$build"/package/quorvel_*.deb | head -1)
[ -f "$deb" ] || fail "no package in $build/package"

created_user=0
cleanup() {
  $sudo dpkg -r quorvel >/dev/null 2>&1 || true
  [ "$created_user" = 1 ] && $sudo userdel -r "$user" >/dev/null 2>&1 || true
}
trap cleanup EXIT
if ! id "$user" >/dev/null 2>&1; then
  $sudo useradd --create-home --shell /bin/sh "$user"
  created_user=1
fi
home=$(getent passwd "$user" | cut -d: -f6)
$sudo rm -rf "$home/.config"

echo "test-package: dpkg -i $(basename "$deb")"
$sudo dpkg -i "$deb" >/dev/null
[ -x /usr/bin/quorvel ] || fail "/usr/bin/quorvel is not installed"
desktop-file-validate /usr/share/applications/quorvel.desktop || fail "the launcher does not validate"
[ -s /usr/share/icons/hicolor/64x64/apps/quorvel.png ] || fail "no icon in the hicolor theme"
[ -s /usr/share/man/man1/quorvel.1.gz ] || fail "no manual page"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/quorvel.desktop | head -1)
[ "$exec_line" = quorvel ] || fail "the launcher runs '$exec_line'"

# What runs on the private display: the launcher's command as the user, a
# verb, exit, and root's own copy with a configuration folder of its own.
cat >"$build/package-session.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
user=$1 exec_line=$2 tray=$3
as_user() { runuser -u "$user" -- env -i DISPLAY="$DISPLAY" HOME="$(getent passwd "$user" | cut -d: -f6)" \
            PATH=/usr/bin:/bin "$@"; }
# Waits until the verb is taken (the copy answers) and gives its status.
ready() { for _ in $(seq 1 100); do "$@" restore 2>/dev/null && return 0; sleep 0.1; done; return 1; }
as_user sh -c "$exec_line" 2>"$TMPDIR_PKG/stderr" &
ready as_user quorvel || { cat "$TMPDIR_PKG/stderr" >&2; echo "the user's copy does not answer" >&2; exit 1; }
as_user quorvel minimize || { echo "the verb failed" >&2; exit 1; }
as_user quorvel exit || { echo "exit failed" >&2; exit 1; }
wait
if [ "$tray" = 0 ]; then
  # No tray host: said once on stderr, naming the way in.
  [ "$(grep -c 'quorvel --help' "$TMPDIR_PKG/stderr")" = 1 ] || { echo "no single notice of the missing tray:" >&2;
    cat "$TMPDIR_PKG/stderr" >&2; exit 1; }
else
  ! grep -q 'no system tray\|No system tray' "$TMPDIR_PKG/stderr" || { echo "a tray runs, yet:" >&2;
    cat "$TMPDIR_PKG/stderr" >&2; exit 1; }
  # Root's copy in /usr/bin writes to root's configuration folder.
  XDG_CONFIG_HOME=$TMPDIR_PKG/rootconfig /usr/bin/quorvel 2>/dev/null &
  ready /usr/bin/quorvel || { echo "root's copy does not answer" >&2; exit 1; }
  /usr/bin/quorvel exit
  wait
  [ -s "$TMPDIR_PKG/rootconfig/quorvel/Quorvel.ini" ] || { echo "root's settings are not in its config folder" >&2; exit 1; }
fi
INNER
chmod +x "$build/package-session.sh"
scratch=$(mktemp -d)
chmod 755 "$scratch"
for tray in 1 0; do
  rm -f "$home/.config/quorvel/Quorvel.ini"
  QUORVEL_TRAY=$tray TMPDIR_PKG=$scratch "$here/scripts/with-openbox.sh" "$build/package-session.sh" \
    "$user" "$exec_line" "$tray" || fail "the installed quorvel (tray host: $tray)"
  [ -s "$home/.config/quorvel/Quorvel.ini" ] || fail "the settings did not land in $home/.config/quorvel"
  grep -q '^\[PARAM\]' "$home/.config/quorvel/Quorvel.ini" || fail "the user's settings file has no [PARAM]"
  [ "$(stat -c %U "$home/.config/quorvel/Quorvel.ini")" = "$user" ] || fail "the settings file is not the user's"
done
[ ! -e /usr/bin/Quorvel.ini ] || fail "a settings file was written beside /usr/bin/quorvel"
rm -rf "$scratch" "$build/package-session.sh"

# Autostart, as the user.
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin quorvel --autostart on >/dev/null
desktop-file-validate "$home/.config/autostart/quorvel.desktop" || fail "the autostart entry does not validate"
grep -q '^Exec=/usr/bin/quorvel$' "$home/.config/autostart/quorvel.desktop" || fail "the autostart entry runs something else"
runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin quorvel --autostart off >/dev/null
[ ! -e "$home/.config/autostart/quorvel.desktop" ] || fail "--autostart off left the entry"

echo "test-package: dpkg -r quorvel"
$sudo dpkg -r quorvel >/dev/null
[ ! -e /usr/bin/quorvel ] && [ ! -e /usr/share/applications/quorvel.desktop ] || fail "the package left files behind"
echo "test-package: the package installs, runs as $user with its settings in ~/.config/quorvel, and removes cleanly"
