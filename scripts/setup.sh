#!/usr/bin/env bash
# Installs the Debian packages Vexamor builds, tests and packages with. Idempotent: only what is
# missing is installed, so a second run does nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev-bin
  nlohmann-json3-dev libboost-math-dev libpng-dev zlib1g-dev libdeflate-dev libharfbuzz-dev
  libcairo2-dev libpango1.0-dev libqpdf-dev gettext locales
  fonts-liberation2 libjs-katex fonts-katex librsvg2-bin
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool dbus-daemon qpdf poppler-utils parallel
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream lintian dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The program and its tests run in Croatian and in English: both locales must be generated.
ensure_locales() {
  local wanted=()
  for locale_name in hr_HR.UTF-8 en_US.UTF-8; do
    locale -a 2>/dev/null | grep -qix "${locale_name%.UTF-8}.utf8" || wanted+=("$locale_name")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  echo "Generating locales: ${wanted[*]}"
  for locale_name in "${wanted[@]}"; do
    if grep -q "^# *${locale_name} UTF-8" /etc/locale.gen; then
      "${sudo_cmd[@]}" sed -i "s/^# *${locale_name} UTF-8/${locale_name} UTF-8/" /etc/locale.gen
    elif ! grep -q "^${locale_name} UTF-8" /etc/locale.gen; then
      echo "${locale_name} UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_locales
