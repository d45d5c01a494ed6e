#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need (quiet when present).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev libgl-dev zlib1g-dev libjpeg62-turbo-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      libpixman-1-dev libmypaint-dev libdeflate-dev libpng-dev
      clang-14 libclang-rt-14-dev
      xvfb xauth imagemagick fonts-ipafont-gothic fonts-dejavu-core ccache
      libfreetype-dev libharfbuzz-dev libfontconfig-dev
      libgif-dev libjpeg-turbo-progs python3-psd-tools
      libvips-dev libopencv-imgproc-dev libisal-dev libspng-dev
      desktop-file-utils appstream shared-mime-info)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
