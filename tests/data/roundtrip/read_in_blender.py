# Reads a scene the tool wrote with Blender's own glTF importer and writes what Blender plays:
# the camera's world place at some frames, and how its animation was set up.
#
#   blender -b --factory-startup --python-exit-code 1 -P read_in_blender.py -- SCENE CAMERA OUT.json FRAME...
#
# Blender 3.4 (Debian's `blender`) is needed only to remake the readings; tests read the
# committed JSON. README.md in this folder says how the scenes it read were made.
import json
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still names numpy.bool, which NumPy 1.24 (Debian 12's) removed.
if "bool" not in numpy.__dict__:
    numpy.bool = bool


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    scene_file, camera, out = argv[0], argv[1], argv[2]
    frames = [int(f) for f in argv[3:]]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=scene_file)
    scene = bpy.context.scene
    obj = bpy.data.objects[camera]
    data = obj.animation_data
    # Blender's importer gives each object the action of the first glTF animation that moves it
    # and keeps the others in muted NLA tracks; a camera without an active action stands still.
    setup = {
        "active_action": data.action.name if data and data.action else None,
        "nla_tracks": [{"name": t.name, "mute": t.mute} for t in data.nla_tracks] if data else [],
    }
    readings = []
    r = lambda v: [round(c, 6) for c in v]
    for frame in frames:
        scene.frame_set(frame)
        m = obj.matrix_world
        basis = m.to_3x3()
        readings.append({
            "frame": frame,
            "position": r(m.translation),
            "view": r((basis @ Vector((0, 0, -1))).normalized()),
            "up": r((basis @ Vector((0, 1, 0))).normalized()),
        })
    result = {
        "about": "Blender " + bpy.app.version_string + " reading '" + os.path.basename(scene_file) +
                 "' with its glTF importer: camera '" + camera + "' at frames of a " + str(scene.render.fps) +
                 " fps scene. World: Blender's, Z up. view: local -Z, up: local +Y, in world.",
        "animation": setup,
        "frames": readings,
    }
    # One line per frame keeps the file readable and its diffs small.
    with open(out, "w") as f:
        f.write("{\n")
        for key in ("about", "animation"):
            f.write("  %s: %s,\n" % (json.dumps(key), json.dumps(result[key])))
        f.write('  "frames": [\n' + ",\n".join("    " + json.dumps(r) for r in readings) + "\n  ]\n}\n")


main()
