# Remakes the FBX fixtures of Blender's default export, its zoom, an orthographic camera and a
# still scene:
#
#   blender -b --factory-startup --python-exit-code 1 -P tests/data/formats/make_takes.py [-- OUTDIR]
#
# Blender 3.4 is needed only to remake the files; the tests read the committed copies. OUTDIR
# defaults to this script's folder. It writes:
#   takes-default.fbx      the FBX exporter at its default options (every action on every object
#                          as its own take "Object|Action"): the camera FlyCam on its own action
#                          FlyCamAction under the empty Rig on RigAction, beside Spinner on
#                          SpinnerAction; FlyCam's lens zooms 35 -> 50 -> 24 mm (an action of the
#                          camera data, so every take holds the zoom)
#   takes-unsimplified.fbx the same with Simplify 0: a key at every frame, where the default
#                          simplification keeps fewer keys joined linearly (up to 8 cm and 0.24
#                          degrees from Blender's own flight in this scene)
#   takes-readings.json    Blender's own FlyCam at every frame 1..120 as the scene plays (each
#                          object its own action): world position, view (-Z), up (+Y), lens, hfov
#   ortho.fbx              a still orthographic camera, ortho scale 12, 1920x1080
#   still-24fps.fbx        a still perspective camera, 24 fps, frames 1 to 250, no animation
import json
import math
import os
import sys

import bpy
from mathutils import Euler, Vector

FPS = 24
RESOLUTION = (1920, 1080)


def out_dir():
    argv = sys.argv
    if "--" in argv and len(argv) > argv.index("--") + 1:
        return argv[argv.index("--") + 1]
    return os.path.dirname(os.path.abspath(__file__))


def fresh_scene(start, end):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.render.fps_base = 1.0
    scene.frame_start = start
    scene.frame_end = end
    scene.render.resolution_x, scene.render.resolution_y = RESOLUTION
    scene.render.resolution_percentage = 100
    return scene


def new_object(scene, name, data=None):
    obj = bpy.data.objects.new(name, data)
    scene.collection.objects.link(obj)
    return obj


def key(obj, frame, location=None, rotation_deg=None):
    if location is not None:
        obj.location = location
        obj.keyframe_insert("location", frame=frame)
    if rotation_deg is not None:
        obj.rotation_euler = Euler([math.radians(a) for a in rotation_deg])
        obj.keyframe_insert("rotation_euler", frame=frame)


def takes_scene():
    scene = fresh_scene(1, 120)
    rig = new_object(scene, "Rig")
    key(rig, 1, (0, 0, 10), (0, 0, 0))
    key(rig, 60, (40, 20, 15), (0, 0, 90))
    key(rig, 120, (80, -20, 10), (0, 0, 180))
    lens = bpy.data.cameras.new("FlyCamLens")
    lens.sensor_fit = 'AUTO'
    lens.sensor_width = 36.0
    lens.sensor_height = 24.0
    for frame, mm in ((1, 35.0), (60, 50.0), (120, 24.0)):
        lens.lens = mm
        lens.keyframe_insert("lens", frame=frame)
    cam = new_object(scene, "FlyCam", lens)
    cam.parent = rig
    key(cam, 1, (0, -30, 5), (75, 0, 0))
    key(cam, 60, (10, -25, 8), (70, 0, 20))
    key(cam, 120, (0, -20, 12), (65, 0, -10))
    spinner = new_object(scene, "Spinner")
    key(spinner, 1, (-20, 0, 0), (0, 0, 0))
    key(spinner, 120, (-20, 0, 30), (0, 0, 360))
    scene.camera = cam
    return scene, cam


def fields_of_view(scene, cam):
    """Rendered horizontal and vertical angles from the camera's frame corners."""
    corners = cam.data.view_frame(scene=scene)
    half_x = max(abs(c.x) for c in corners)
    half_y = max(abs(c.y) for c in corners)
    depth = abs(corners[0].z)
    return 2 * math.atan(half_x / depth), 2 * math.atan(half_y / depth)


def readings(scene, cam):
    frames = []
    for f in range(scene.frame_start, scene.frame_end + 1):
        scene.frame_set(f)
        m = cam.matrix_world
        view = (m.to_3x3() @ Vector((0, 0, -1))).normalized()
        up = (m.to_3x3() @ Vector((0, 1, 0))).normalized()
        hfov, vfov = fields_of_view(scene, cam)
        r = lambda v: [round(c, 7) for c in v]
        frames.append({"frame": f, "position": r(m.translation), "view": r(view), "up": r(up),
                       "lens_mm": round(cam.data.lens, 7), "hfov": round(hfov, 9), "vfov": round(vfov, 9)})
    return {"camera": cam.name, "fps": FPS, "frames": frames}


def main():
    out = out_dir()
    scene, cam = takes_scene()
    data = readings(scene, cam)
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "takes-default.fbx"))
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "takes-unsimplified.fbx"), bake_anim_simplify_factor=0.0)
    with open(os.path.join(out, "takes-readings.json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")

    scene = fresh_scene(1, 120)
    ortho = bpy.data.cameras.new("OrthoCam")
    ortho.type = 'ORTHO'
    ortho.ortho_scale = 12.0
    cam = new_object(scene, "OrthoCam", ortho)
    cam.location = (0, -50, 20)
    cam.rotation_euler = Euler((math.radians(70), 0, 0))
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "ortho.fbx"))

    scene = fresh_scene(1, 250)
    still = bpy.data.cameras.new("StillCam")
    still.lens = 50.0
    cam = new_object(scene, "StillCam", still)
    cam.location = (0, -50, 20)
    cam.rotation_euler = Euler((math.radians(70), 0, 0))
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "still-24fps.fbx"))


main()
