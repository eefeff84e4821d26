#!/bin/bash
# Installs the Debian packages that building, running and testing need.
# Uses sudo when not run as root; does nothing when everything is there.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # an ordinary ZIP tool the archive reader is checked against
  zip
  # zlib, which inflates the deflated members of archives
  zlib1g-dev
  # the whole-program fight test clicks through X (XTest)
  xdotool
  # an independent TGA writer the bitmap tests check the reader against
  imagemagick
  # independent ADPCM WAVE and MP3 writers the sound tests check the decoder against
  sox ffmpeg
  # window, input and OpenGL
  libsdl2-dev libepoxy-dev libgl1-mesa-dri xvfb xauth
  # sound: OpenAL Soft and libsndfile
  libopenal-dev libsndfile1-dev
  # movies
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # the script host's Java machine and the compiler of the script classes
  openjdk-17-jdk-headless
  # the online lobby: an XMPP client library and web files; the chat server its tests start
  libstrophe-dev libcurl4-openssl-dev prosody
  # fonts for the sample data tree
  libfreetype-dev fonts-dejavu-core
  # the fuzz targets: clang with its fuzzer runtime
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
