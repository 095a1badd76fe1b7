# Shared by the scripts: the packages each installs, and building a preset.
# Source it; it changes to the project's top folder.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# What a fresh Debian 12 machine lacks to build and run the app (scripts/run):
# Qt's translation tools build the translations; Qt's own translations, the
# SVG plugin (the window icon), the Wayland plugin (a native window on a
# Wayland desktop) and a font serve the running app. pkexec, polkitd and dbus
# run its actions as root; nodejs runs the stand-in server program.
TARNWICK_PACKAGES=(
  cmake gcc g++ make pkg-config
  qt6-base-dev libqt6svg6 libsimdjson-dev qt6-tools-dev qt6-l10n-tools
  qt6-translations-l10n qt6-wayland fonts-dejavu-core
  nodejs
  pkexec polkitd dbus
)
# What the tests add (scripts/test). python3 checks the translations; the
# private headers let a test turn the mouse wheel as the window system does;
# xvfb gives the test that takes the app's display away an X server to take.
# Then what checks the installed files and builds the Debian package:
# validators for the desktop entry, the AppStream metainfo, the polkit policy
# and the manual page, an SVG renderer for the icon, what cpack needs to work
# out the dependencies, and lintian. Then what runs the app as a Wayland
# client of a headless weston (with a seat module built against libweston, in
# C) and reads its window through AT-SPI and its clipboard with wl-paste. The
# last line serves the outside-in suite (tests/desktop), which drives the app
# on a desktop of its own: a window manager, xdotool as the keyboard (xmodmap
# gives it keys for the non-ASCII letters typed), xclip for the clipboard,
# xprop to see the desktop come up; and the administrator authentication
# test, which makes a user (passwd) and answers polkit through its text
# agent, reached through Python's GObject bindings.
TARNWICK_TEST_PACKAGES=(
  python3 qt6-base-private-dev xvfb
  desktop-file-utils appstream libxml2-utils man-db librsvg2-bin dpkg-dev file lintian
  weston libweston-10-dev wl-clipboard at-spi2-core python3-pyatspi
  openbox xdotool xclip x11-utils x11-xserver-utils passwd python3-gi gir1.2-polkit-1.0
)
# What scripts/check-package adds: what cpack needs to build the Debian
# package, and a tool to make a minimal Debian tree.
TARNWICK_CHECK_PACKAGE_PACKAGES=(dpkg-dev file mmdebstrap)
# What scripts/fuzz adds: clang; then libFuzzer and the sanitizer runtimes,
# which come in a package per clang version (tarnwick_clang_runtime_package).
TARNWICK_FUZZ_PACKAGES=(clang)
# What scripts/bench adds: the X library its start-up watcher talks to the X
# server with, and the X server it starts for that.
TARNWICK_BENCH_PACKAGES=(libxcb1-dev xvfb)

tarnwick_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
      printf '%s\n' "$package"
    fi
  done
}

tarnwick_install_packages() {
  local missing
  mapfile -t missing < <(tarnwick_missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The package with libFuzzer and the sanitizer runtimes for the installed
# clang++, the compiler the fuzz preset names.
tarnwick_clang_runtime_package() {
  local version
  version=$(clang++ -dumpversion) || return 1
  [[ $version =~ ^[0-9]+ ]] || {
    echo "clang++ -dumpversion printed no version: $version" >&2
    return 1
  }
  printf 'libclang-rt-%s-dev\n' "${version%%.*}"
}

# Configures preset $1, with any further arguments, and builds it.
tarnwick_build() {
  local preset=$1
  cmake --preset "$preset" "${@:2}"
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
