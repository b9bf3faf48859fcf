# Writes the FBX input of the reader's figures: a camera keyed at every frame of a 100,000-frame
# flight (location, rotation and focal length), through Blender's FBX exporter.
#
#   blender -b --factory-startup --python-exit-code 1 -P bench/inputs/make_fbx.py -- OUT.fbx [FRAMES]
#
# Blender is needed only to make the file; nothing in the build or the tests runs it.
import math
import sys

import bpy

argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
out = argv[0] if argv else "fbx-100k.fbx"
frames = int(argv[1]) if len(argv) > 1 else 100000

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 30
scene.frame_start = 1
scene.frame_end = frames

data = bpy.data.cameras.new("FlightCam")
cam = bpy.data.objects.new("FlightCam", data)
scene.collection.objects.link(cam)
cam.animation_data_create()
action = bpy.data.actions.new("Flight")
cam.animation_data.action = action
data.animation_data_create()
lens_action = bpy.data.actions.new("Zoom")
data.animation_data.action = lens_action


def keyed(act, path, index, values):
    curve = act.fcurves.new(path, index=index)
    curve.keyframe_points.add(frames)
    co = []
    for f, v in enumerate(values, start=1):
        co += (float(f), v)
    curve.keyframe_points.foreach_set("co", co)
    curve.keyframe_points.foreach_set("interpolation", [1] * frames)  # LINEAR
    curve.update()


ts = [i / 30.0 for i in range(frames)]
keyed(action, "location", 0, [200.0 * math.sin(t * 0.05) for t in ts])
keyed(action, "location", 1, [200.0 * math.cos(t * 0.031) for t in ts])
keyed(action, "location", 2, [50.0 + 10.0 * math.sin(t * 0.2) for t in ts])
keyed(action, "rotation_euler", 0, [math.radians(80.0 + 5.0 * math.sin(t * 0.3)) for t in ts])
keyed(action, "rotation_euler", 1, [math.radians(3.0 * math.sin(t * 0.7)) for t in ts])
keyed(action, "rotation_euler", 2, [t * 0.05 for t in ts])
keyed(lens_action, "lens", 0, [35.0 + 15.0 * math.sin(t * 0.1) for t in ts])

bpy.ops.export_scene.fbx(filepath=out, use_selection=False, object_types={"CAMERA"}, bake_anim=True,
                         bake_anim_simplify_factor=0.0, add_leaf_bones=False)
