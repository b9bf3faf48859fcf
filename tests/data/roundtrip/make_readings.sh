#!/bin/sh
# Remakes blender-joined.json: Blender's glTF importer reading the scene that the tool writes
# when a flight exported from a Blender scene comes back into a base scene with one animation.
#
#   tests/data/roundtrip/make_readings.sh [TOLVARIN]     (from the repository's top folder)
#
# Needs Blender 3.4 (Debian's `blender`, with python3-numpy); the tests read the committed JSON
# and run the same two tolvarin commands themselves (tests/cli/BlenderTripTest.cpp).
set -eu
tolvarin=${1:-build/release/bin/tolvarin}
here=tests/data/roundtrip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tolvarin" export tests/data/formats/scene.glb "$work/orbit.scr" --camera OrbitCam
"$tolvarin" import "$work/orbit.scr" -o "$work/joined.glb" --scene examples/terrain.gltf --name Orbit --start-frame 1
blender -b --factory-startup --python-exit-code 1 -P "$here/read_in_blender.py" -- \
    "$work/joined.glb" Orbit "$here/blender-joined.json" 1 2 30 60 61 90 119 120
