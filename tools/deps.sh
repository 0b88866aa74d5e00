# Sourced by ./play and ./test: installs the Debian packages the build needs when any is missing.
PLOX_PACKAGES=(
  cmake ninja-build g++ pkg-config git python3
  libsdl2-dev libsdl2-mixer-dev libcairo2-dev libpango1.0-dev librsvg2-dev libgdk-pixbuf-2.0-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libarchive-dev zlib1g-dev libcpp-httplib-dev libssl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  clang-format clang-tidy
  desktop-file-utils librsvg2-bin
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)

plox_ensure_packages() {
  local missing=()
  local p
  for p in "${PLOX_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These Debian packages are needed: ${missing[*]}" >&2
      echo "Run this as root, or install them with: apt-get install -y ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" apt-get update && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}
