#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# As root it runs apt-get; otherwise it prints the line to run and fails.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config make
  libluajit-5.1-dev nlohmann-json3-dev libyaml-cpp-dev zlib1g-dev libzip-dev
  libcurl4-openssl-dev libssl-dev openssl libpcre2-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  liblua5.1-0-dev libasio-dev ccache
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
