#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing (apt-get, as root).
set -euo pipefail
paquets=(g++ make cmake libgtest-dev octave octave-dev clang-14 libclang-rt-14-dev valgrind)
manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installation des paquets manquants : ${manquants[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Ces paquets manquent ; relancez en root ou installez-les : ${manquants[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${manquants[@]}"
fi
