# Makes blender-zoom.dae and blender-zoom.json: a zooming, moving camera through Blender's Collada
# exporter at its defaults, and Blender's own reading of the camera at every frame.
#
#   blender -b --factory-startup --python-exit-code 1 -P tests/data/formats/collada/make_blender_zoom.py [-- OUTDIR]
#
# Blender 3.4 (Debian's `blender`) is needed only to remake the files; the tests read the
# committed copies. OUTDIR defaults to this script's folder.
#
# The scene: frames 0 to 50 at 25 fps, a 1280x720 render, one camera, ZoomCam, HORIZONTAL sensor
# fit on a 36 mm sensor, its lens keyed 18 mm at frame 0, 85 mm at frame 25 and 35 mm at frame 50
# and its location keyed from (0, -40, 5) to (30, -10, 12) m (Blender's Bezier keys); it looks
# down 10 degrees towards +Y. The exporter samples every frame: a matrix and an xfov per frame.
# blender-zoom.json: per frame, the rendered horizontal and vertical angles (radians), the lens
# (mm) and the camera's world position (m), Blender's world (Z up).
import json
import math
import os
import sys

import bpy
from mathutils import Euler

FPS = 25
FRAMES = (0, 50)
RESOLUTION = (1280, 720)


def out_dir():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    path = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(path, exist_ok=True)
    return path


def build_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start, scene.frame_end = FRAMES
    scene.render.resolution_x, scene.render.resolution_y = RESOLUTION
    scene.render.resolution_percentage = 100
    data = bpy.data.cameras.new("ZoomCam")
    data.sensor_fit = "HORIZONTAL"
    data.sensor_width = 36.0
    data.clip_start, data.clip_end = 0.1, 1000.0
    cam = bpy.data.objects.new("ZoomCam", data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    cam.rotation_euler = Euler((math.radians(80), 0, 0), "XYZ")
    for frame, lens in ((0, 18.0), (25, 85.0), (50, 35.0)):
        data.lens = lens
        data.keyframe_insert("lens", frame=frame)
    for frame, location in ((0, (0, -40, 5)), (50, (30, -10, 12))):
        cam.location = location
        cam.keyframe_insert("location", frame=frame)
    return scene, cam


def fields_of_view(scene, cam):
    """Rendered horizontal and vertical angles from the camera's frame corners."""
    corners = cam.data.view_frame(scene=scene)
    half_x = max(abs(c.x) for c in corners)
    half_y = max(abs(c.y) for c in corners)
    depth = abs(corners[0].z)
    return 2 * math.atan(half_x / depth), 2 * math.atan(half_y / depth)


def main():
    out = out_dir()
    scene, cam = build_scene()
    frames = []
    for frame in range(FRAMES[0], FRAMES[1] + 1):
        scene.frame_set(frame)
        hfov, vfov = fields_of_view(scene, cam)
        frames.append({"frame": frame, "hfov": round(hfov, 9), "vfov": round(vfov, 9),
                       "lens_mm": round(cam.data.lens, 9),
                       "position": [round(c, 7) for c in cam.matrix_world.translation]})
    scene.frame_set(FRAMES[0])
    bpy.ops.wm.collada_export(filepath=os.path.join(out, "blender-zoom.dae"), include_animations=True)
    with open(os.path.join(out, "blender-zoom.json"), "w") as f:
        f.write('{\n  "about": "Blender 3.4 reading ZoomCam at every frame: hfov, vfov the rendered angles in '
                'radians at 1280x720, lens_mm the focal length, position the world location in metres (Z up)",\n')
        f.write('  "fps": %d,\n  "frames": [\n' % FPS)
        f.write(",\n".join("    " + json.dumps(fr) for fr in frames) + "\n  ]\n}\n")


main()
