# Reads a .chan file with Blender's bundled add-on and writes Blender's reading of the camera at
# every frame of the file, to show that a file tolvarin wrote flies the same camera in Blender.
#
#   blender -b --factory-startup --python-exit-code 1 -P read_in_blender.py -- IN.chan OUT.json
#
# Blender 3.4 (Debian's `blender`) is needed only to remake OUT.json; the tests read the
# committed copy. The add-on runs with its defaults (Z up, rotation order XYZ, sensor 32 x 18 mm,
# horizontal fit); the render is 1920 x 1080, so that the rendered vertical angle is the file's.
import json
import math
import sys

import addon_utils
import bpy
from mathutils import Vector

RESOLUTION = (1920, 1080)


def arguments():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 2:
        raise SystemExit("usage: blender -b --factory-startup -P read_in_blender.py -- IN.chan OUT.json")
    return argv


def rendered_angles(scene, cam):
    """Full horizontal and vertical angles of the camera's frame at the scene's resolution."""
    corners = cam.data.view_frame(scene=scene)
    depth = abs(corners[0].z)
    return (2 * math.atan(max(abs(c.x) for c in corners) / depth),
            2 * math.atan(max(abs(c.y) for c in corners) / depth))


def main():
    chan, out = arguments()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    addon_utils.enable("io_anim_nuke_chan")
    scene = bpy.context.scene
    scene.render.resolution_x, scene.render.resolution_y = RESOLUTION
    scene.render.resolution_percentage = 100
    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    scene.collection.objects.link(cam)
    bpy.context.view_layer.objects.active = cam
    if bpy.ops.import_scene.import_chan(filepath=chan) != {"FINISHED"}:
        raise SystemExit("the add-on did not read " + chan)
    frames = sorted({int(k.co[0]) for fc in cam.animation_data.action.fcurves for k in fc.keyframe_points})
    r = lambda v: [round(c, 7) for c in v]
    readings = []
    for frame in frames:
        scene.frame_set(frame)
        m = cam.matrix_world
        basis = m.to_3x3()
        hfov, vfov = rendered_angles(scene, cam)
        readings.append({
            "frame": frame,
            "position": r(m.translation),
            "view": r((basis @ Vector((0, 0, -1))).normalized()),
            "up": r((basis @ Vector((0, 1, 0))).normalized()),
            "hfov": round(hfov, 9),
            "vfov": round(vfov, 9),
            "lens_mm": round(cam.data.lens, 9),
        })
    with open(out, "w") as f:
        f.write("{\n")
        f.write('  "about": %s,\n' % json.dumps(
            "Blender %s reading %s through io_anim_nuke_chan (defaults), at each frame the file keys. World: "
            "Blender's, right-handed, Z up. view: the camera's local -Z in world; up: its local +Y. hfov, "
            "vfov: the full rendered angles in radians at %d x %d." % (bpy.app.version_string, chan.split("/")[-1],
                                                                        *RESOLUTION)))
        f.write('  "resolution": %s,\n' % json.dumps(list(RESOLUTION)))
        f.write('  "frames": [\n' + ",\n".join("    " + json.dumps(x) for x in readings) + "\n  ]\n}\n")


main()
