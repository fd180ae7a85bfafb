# Shared by run.sh and test.sh: installs the Debian packages that are missing and
# configures and builds Tarnex.

TARNEX_PACKAGES=(
  g++ cmake ninja-build pkg-config libfast-float-dev libfmt-dev nlohmann-json3-dev
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev libxcb-xtest0-dev libxcb-damage0-dev
  fonts-dejavu-core fonts-liberation
  binutils-mingw-w64-x86-64
  desktop-file-utils appstream dpkg-dev strace file
  xvfb xauth locales
)

# ensure_locale NAME: a locale such as de_DE, in UTF-8, for tests that run in it.
ensure_locale() {
  locale -a 2>/dev/null | grep -qx "$1.utf8" && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" localedef -i "$1" -f UTF-8 "$1.UTF-8"
}

# ensure_packages [package...]: the given packages, or else Tarnex's own.
ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${TARNEX_PACKAGES[@]}")
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# build_tarnex DIR [cmake options...]; TARNEX_TARGET=name builds that target alone.
build_tarnex() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" --parallel 2 ${TARNEX_TARGET:+--target "$TARNEX_TARGET"}
}
