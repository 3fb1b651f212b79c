#!/usr/bin/env bash
# Builds the image for the image tests with rootful podman, from this build tree's install of the
# component `server` (deploy/Dockerfile with PROGRAMS=prebuilt), on a Debian base image made by
# mmdebstrap and imported (no image registry is reachable).  Where this machine cannot run
# containers it says why, also in BUILD/deploy/skipped, and the image tests skip with that reason.
# Usage: image_setup.sh BUILD_DIR SOURCE_DIR IMAGE_NAME
set -euo pipefail
build=$1 source=$2 image=$3
work=$build/deploy
mkdir -p "$work"
rm -f "$work/skipped" "$work/figures"
skip() {
  echo "image_setup: no image: $*" | tee "$work/skipped" >&2
  exit 0
}

[ "${ZELVANE_SANITIZE:-}" != ON ] ||
  skip "the sanitizer build makes no image: its programs need the sanitizers' run-time, which an image leaves out"
command -v podman >/dev/null || skip "podman is not installed (scripts/packages.d/deploy.txt)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (scripts/packages.d/deploy.txt)"
[ "$(id -u)" -eq 0 ] || skip "the image tests run rootful podman, and this is not root"

# This run's own engine settings: runc, cgroups without systemd, and limits for the containers
# within the hard limits this process has (podman cannot give a container more).
nofile=$(ulimit -Hn) nproc=$(ulimit -Hu)
[ "$nofile" = unlimited ] && nofile=1048576
[ "$nproc" = unlimited ] && nproc=4096
[ "$nofile" -gt 20000 ] && nofile=20000
[ "$nproc" -gt 4096 ] && nproc=4096
cat >"$work/containers.conf" <<CONF
[containers]
default_ulimits = ["nofile=$((nofile < 1024 ? nofile : 1024)):$nofile", "nproc=$nproc:$nproc"]
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
CONF
# podman 4.3's kube play swaps a pod's soft and hard limits, so its own run has them equal
sed "s/nofile=[0-9]*:/nofile=$nofile:/" "$work/containers.conf" >"$work/containers-kube.conf"
export CONTAINERS_CONF=$work/containers.conf
podman info >"$work/podman-info.log" 2>&1 || skip "podman cannot run here: $(tail -n 1 "$work/podman-info.log")"

# The base image, made once per build tree and kept; several build trees may share one engine.
base=docker.io/library/debian:bookworm-slim
tarball=$work/bookworm-slim.tar
exec 9>"$work/base.lock"
flock 9
if [ ! -s "$tarball" ]; then
  echo "image_setup: making the Debian base image with mmdebstrap (once per build tree)"
  mmdebstrap --quiet --variant=minbase --format=tar --hook-dir=/usr/share/mmdebstrap/hooks/merged-usr \
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
    --dpkgopt='path-include=/usr/share/doc/*/copyright' --dpkgopt='path-exclude=/usr/share/locale/*' \
    bookworm "$tarball.part" >"$work/mmdebstrap.log" 2>&1 ||
    skip "mmdebstrap could not make the base image: $(tail -n 1 "$work/mmdebstrap.log")"
  mv "$tarball.part" "$tarball"
fi
if ! podman image exists "$base"; then
  podman import --change 'CMD ["/bin/bash"]' "$tarball" "$base" >/dev/null
fi
flock -u 9
podman run --rm "$base" true >"$work/podman-run.log" 2>&1 ||
  skip "podman cannot start a container here: $(tail -n 1 "$work/podman-run.log")"

# The context: what the build tree installs for a server, and the packages of its libraries.
context=$work/context
rm -rf "$context"
mkdir -p "$context"
cmake --install "$build" --component server --prefix "$context/image-install" --strip >"$work/install.log"
"$source/deploy/runtime-packages" "$context/image-install/bin" >"$context/image-install/runtime-packages"

started=$(date +%s.%N)
# apt inside a build has been seen to hang for good on a busy machine (every method waiting on the
# others): a build gets four minutes, and a stuck one is tried again
built=
for attempt in 1 2 3; do
  if timeout --kill-after=10 240 podman build --format docker --build-arg PROGRAMS=prebuilt \
    -f "$source/deploy/Dockerfile" -t "$image" "$context" >"$work/build.log" 2>&1; then
    built=yes
    break
  fi
  echo "image_setup: the image build failed or hung (attempt $attempt of 3)" >&2
done
if [ -z "$built" ]; then
  tail -n 30 "$work/build.log" >&2
  exit 1
fi
ended=$(date +%s.%N)
size=$(podman image inspect --format '{{.Size}}' "$image")
base_size=$(podman image inspect --format '{{.Size}}' "$base")
printf 'image %s\nbuild_seconds %.1f\nsize_bytes %s\nbase_size_bytes %s\n' "$image" \
  "$(awk "BEGIN { print $ended - $started }")" "$size" "$base_size" | tee "$work/figures"
