#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the programs and runs Vuvaziv against the
# simulated sniffer device (three pseudo-terminals linked as COM ports).
# Arguments go to the simulated device (see `sniffer-sim --help`), e.g.
#   bash scripts/run.sh --speed 2 --scenario my-session.json
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Without a display the program can only fail with the toolkit's own riddle;
# say what to do before spending time on the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run it from a desktop session, or under a virtual display:" >&2
  echo "  xvfb-run -a bash scripts/run.sh $*" >&2
  echo "(xvfb-run is in the Debian package xvfb)." >&2
  exit 1
fi
bash scripts/deps.sh

build="${BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIFFER_BUILD_PERF=OFF
# Only the programs: the tests are scripts/test.sh's business.
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target Vuvaziv ZerirovEdaviz sniffer-sim

bin="$build/bin"
for program in sniffer-sim Vuvaziv; do
  if [ ! -x "$bin/$program" ]; then
    echo "the build did not produce $bin/$program" >&2
    exit 1
  fi
done

ports="$(mktemp -d)"
export SNIFFER_PORT_DIR="$ports"
# The simulated device takes the build's test firmware image; a real one would not.
export SNIFFER_ALLOW_TEST_FIRMWARE=1
"$bin/sniffer-sim" --port-dir "$ports" "$@" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$ports"' EXIT
for _ in $(seq 50); do [ -e "$ports/ready" ] && break; sleep 0.1; done
if [ ! -e "$ports/ready" ]; then
  echo "the simulated device did not come up" >&2
  exit 1
fi
echo "Vuvaziv: choose Sniffer > Connect to find the simulated device and start acquiring."
"$bin/Vuvaziv"
