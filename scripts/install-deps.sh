#!/usr/bin/env bash
# Installs every package the build, the tests and the benchmarks need (Debian 12).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  libsdl2-dev libsdl2-mixer-dev nlohmann-json3-dev \
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev \
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 \
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev \
  libcdio-dev libcdio-paranoia-dev libcairo2-dev libgtk-3-dev libsane-dev libsane1 \
  xvfb xauth poppler-utils python3 chromium time >/dev/null
