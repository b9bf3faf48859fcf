# Remakes the scene-format fixtures in this folder from one Blender scene.
#
#   blender -b --factory-startup --python-exit-code 1 -P tests/data/formats/make_fixtures.py [-- OUTDIR]
#
# Blender 3.4 (Debian's `blender`, with python3-numpy for its glTF exporter) is needed only to
# remake the files; the tests read the committed copies. OUTDIR defaults to this script's folder.
# What each file is and guards against is in README.md; what assimp makes of them, in NOTES.md.
# It writes:
#   scene.fbx, scene.dae, scene.glb   the scene through Blender's FBX, Collada and glTF exporters
#   FlyCam.chan, OrbitCam.chan        each animated camera through the bundled Nuke .chan add-on
#   readings.json                     Blender's own per-frame camera readings: the ground truth
#   camera-only.dae                   OrbitCam alone: a Collada file without meshes
#   all-actions.fbx                   two cameras through the FBX exporter's default options
#   pivot-prerotation.fbx,            hand-written ASCII FBX: a keyed camera node with a
#   pivot-rotation-pivot.fbx            PreRotation, or a RotationPivot
#   no-camera.obj, .stl, .ply         a cube and no camera
#   truncated.fbx                     scene.fbx cut short inside its objects' record
#   memory-bomb.dae                   a small Collada file with one byte of its <p> list changed
#
# The scene: 120 frames at 24 fps starting at frame 1, a 1920x1080 render, a hill of 288
# triangles and three cameras, each with a different sensor fit:
#   FlyCam    AUTO fit, keyed location, rotation and focal length, a child of the empty Rig, whose
#             scale is (1, 2, 0.5) and whose location and rotation are keyed
#   TowerCam  VERTICAL fit, static, at the root
#   OrbitCam  HORIZONTAL fit, keyed location and rotation, at the root
# Keys use Blender's default Bezier interpolation; the FBX, Collada and glTF exporters sample
# every frame, so that values at whole frames are exact in every file.
import json
import math
import os
import sys

import addon_utils
import bpy
from mathutils import Euler, Vector

FPS = 24
FRAME_START = 1
FRAME_END = 120
RESOLUTION = (1920, 1080)
CAMERAS = ("FlyCam", "TowerCam", "OrbitCam")


def out_dir():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    path = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(path, exist_ok=True)
    return path


def key_object(obj, frame, location=None, rotation_deg=None):
    if location is not None:
        obj.location = location
        obj.keyframe_insert("location", frame=frame)
    if rotation_deg is not None:
        obj.rotation_euler = Euler([math.radians(a) for a in rotation_deg], "XYZ")
        obj.keyframe_insert("rotation_euler", frame=frame)


def new_camera(name, lens, sensor_fit, sensor_width=36.0, sensor_height=24.0):
    data = bpy.data.cameras.new(name)
    data.lens = lens
    data.sensor_fit = sensor_fit
    data.sensor_width = sensor_width
    data.sensor_height = sensor_height
    data.clip_start = 0.1
    data.clip_end = 1000.0
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def look_at_euler(eye, target, previous=None):
    quat = (Vector(target) - Vector(eye)).to_track_quat("-Z", "Y")
    return quat.to_euler("XYZ", previous) if previous is not None else quat.to_euler("XYZ")


def build_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.name = "Scene"
    scene.render.fps = FPS
    scene.render.fps_base = 1.0
    scene.frame_start = FRAME_START
    scene.frame_end = FRAME_END
    scene.render.resolution_x, scene.render.resolution_y = RESOLUTION
    scene.render.resolution_percentage = 100
    scene.render.pixel_aspect_x = scene.render.pixel_aspect_y = 1.0
    scene.unit_settings.system = "METRIC"
    scene.unit_settings.scale_length = 1.0

    # A 200 m square with a 20 m hill in its middle: 12 x 12 quads, 288 triangles in the files.
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=12, y_subdivisions=12, size=200.0)
    ground = bpy.context.active_object
    ground.name = ground.data.name = "Ground"
    for v in ground.data.vertices:
        v.co.z = 20.0 * math.exp(-(v.co.x ** 2 + v.co.y ** 2) / 60.0 ** 2)

    rig = bpy.data.objects.new("Rig", None)
    scene.collection.objects.link(rig)
    rig.scale = (1.0, 2.0, 0.5)
    for frame, loc, rot in ((1, (0, 0, 10), (0, 0, 0)),
                            (60, (10, 0, 12), (0, 0, 90)),
                            (120, (20, 10, 15), (10, 0, 180))):
        key_object(rig, frame, loc, rot)

    # A flight with turns and a bank: X pitches the view from straight down (0) to level (90),
    # Y then banks about the level view, Z sets the heading.
    fly = new_camera("FlyCam", 35.0, "AUTO")
    fly.parent = rig
    for frame, loc, rot in ((1, (-60, -20, 20), (80, 0, -30)),
                            (30, (-20, -25, 25), (85, 15, 10)),
                            (60, (20, -10, 30), (75, -20, 60)),
                            (90, (40, 10, 22), (90, 25, 120)),
                            (120, (10, 25, 28), (80, 0, 170))):
        key_object(fly, frame, loc, rot)
    for frame, lens in ((1, 35.0), (50, 50.0), (90, 24.0), (120, 35.0)):
        fly.data.lens = lens
        fly.data.keyframe_insert("lens", frame=frame)

    tower = new_camera("TowerCam", 85.0, "VERTICAL")
    tower.location = (80, -80, 60)
    tower.rotation_euler = look_at_euler(tower.location, (0, 0, 5))

    # The sensor's 16:9 matches the render, so the vertical angle the .chan add-on writes (from
    # the sensor height) is the one rendered; FlyCam's 36 x 24 sensor shows the other case.
    orbit = new_camera("OrbitCam", 28.0, "HORIZONTAL", sensor_width=36.0, sensor_height=20.25)
    previous = None
    for frame in list(range(FRAME_START, FRAME_END, 12)) + [FRAME_END]:
        angle = 1.5 * math.pi * (frame - FRAME_START) / (FRAME_END - FRAME_START)
        eye = (90 * math.cos(angle), 90 * math.sin(angle), 35 + 10 * math.sin(2 * angle))
        previous = look_at_euler(eye, (0, 0, 5), previous)
        orbit.location = eye
        orbit.rotation_euler = previous
        orbit.keyframe_insert("location", frame=frame)
        orbit.keyframe_insert("rotation_euler", frame=frame)

    scene.frame_set(FRAME_START)
    return scene


def fields_of_view(scene, cam):
    """Rendered horizontal and vertical angles from the camera's frame corners."""
    corners = cam.data.view_frame(scene=scene)
    half_x = max(abs(c.x) for c in corners)
    half_y = max(abs(c.y) for c in corners)
    depth = abs(corners[0].z)
    return 2 * math.atan(half_x / depth), 2 * math.atan(half_y / depth)


def readings(scene):
    r = lambda v: [round(c, 7) for c in v]
    cameras = {}
    for name in CAMERAS:
        cameras[name] = {"parent": None, "sensor_fit": None, "frames": []}
    for frame in range(FRAME_START, FRAME_END + 1):
        scene.frame_set(frame)
        for name in CAMERAS:
            cam = bpy.data.objects[name]
            m = cam.matrix_world
            basis = m.to_3x3()
            hfov, vfov = fields_of_view(scene, cam)
            entry = cameras[name]
            entry["parent"] = cam.parent.name if cam.parent else None
            entry["sensor_fit"] = cam.data.sensor_fit
            entry["sensor_mm"] = r((cam.data.sensor_width, cam.data.sensor_height))
            entry["frames"].append({
                "frame": frame,
                "position": r(m.translation),
                "view": r((basis @ Vector((0, 0, -1))).normalized()),
                "up": r((basis @ Vector((0, 1, 0))).normalized()),
                "hfov": round(hfov, 9),
                "vfov": round(vfov, 9),
                "lens_mm": round(cam.data.lens, 9),
            })
    return {
        "about": "Blender 3.4's per-frame readings of each camera. World: Blender's, right-handed, "
                 "Z up, metres. position: the camera's world location. view: the camera's local -Z "
                 "in world, unit length. up: the camera's local +Y in world, unit length (under a "
                 "non-uniformly scaled parent it is not perpendicular to view). hfov, vfov: the "
                 "full rendered angles in radians for the scene's resolution. lens_mm: focal "
                 "length. sensor_mm: sensor width and height. Frames as Blender numbers them.",
        "fps": FPS,
        "frame_start": FRAME_START,
        "frame_end": FRAME_END,
        "resolution": list(RESOLUTION),
        "cameras": cameras,
    }


def write_json(path, data):
    # One line per frame keeps the file readable and its diffs small.
    with open(path, "w") as f:
        f.write("{\n")
        for key in ("about", "fps", "frame_start", "frame_end", "resolution"):
            f.write("  %s: %s,\n" % (json.dumps(key), json.dumps(data[key])))
        f.write('  "cameras": {\n')
        names = list(data["cameras"])
        for i, name in enumerate(names):
            cam = data["cameras"][name]
            f.write("    %s: {\n" % json.dumps(name))
            for key in ("parent", "sensor_fit", "sensor_mm"):
                f.write("      %s: %s,\n" % (json.dumps(key), json.dumps(cam[key])))
            f.write('      "frames": [\n')
            lines = ["        " + json.dumps(fr) for fr in cam["frames"]]
            f.write(",\n".join(lines) + "\n      ]\n")
            f.write("    }%s\n" % ("," if i + 1 < len(names) else ""))
        f.write("  }\n}\n")


def select_only(*objects):
    for obj in bpy.context.view_layer.objects:
        obj.select_set(obj in objects)
    bpy.context.view_layer.objects.active = objects[0] if objects else None


def export_scene(scene, out):
    # Exporters write the current frame's transforms as the static ones; keep them at the start.
    scene.frame_set(FRAME_START)
    select_only()
    # One take of the scene as it plays, a key at every frame. The exporter's defaults instead
    # write a take per action and object (all-actions.fbx) and simplify the baked curves, which
    # moves the flight by up to 0.2 m and 0.3 degrees between the kept keys.
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "scene.fbx"), bake_anim=True,
                             bake_anim_use_all_actions=False, bake_anim_use_nla_strips=False,
                             bake_anim_simplify_factor=0.0)
    scene.frame_set(FRAME_START)
    bpy.ops.wm.collada_export(filepath=os.path.join(out, "scene.dae"), include_animations=True)
    scene.frame_set(FRAME_START)
    bpy.ops.export_scene.gltf(filepath=os.path.join(out, "scene.glb"), export_format="GLB",
                              export_cameras=True, export_animations=True)

    addon_utils.enable("io_anim_nuke_chan", default_set=True)
    for name in ("FlyCam", "OrbitCam"):
        select_only(bpy.data.objects[name])
        bpy.ops.export.export_chan(filepath=os.path.join(out, name + ".chan"))

    scene.frame_set(FRAME_START)
    select_only(bpy.data.objects["OrbitCam"])
    bpy.ops.wm.collada_export(filepath=os.path.join(out, "camera-only.dae"), selected=True,
                              include_animations=True)


def export_all_actions(out):
    """Two cameras with an action each, through the FBX exporter's default options."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start, scene.frame_end = 1, 24
    for name, end in (("CamA", (10, 0, 0)), ("CamB", (0, 10, 0))):
        cam = new_camera(name, 35.0, "AUTO")
        cam.rotation_euler = (math.radians(90), 0, 0)
        for frame, loc in ((1, (0, 0, 0)), (24, end)):
            key_object(cam, frame, loc)
        for fcurve in cam.animation_data.action.fcurves:
            for key in fcurve.keyframe_points:
                key.interpolation = "LINEAR"
    scene.frame_set(1)
    bpy.ops.export_scene.fbx(filepath=os.path.join(out, "all-actions.fbx"))


def export_meshes_without_camera(out):
    """The refusal cases, and memory-bomb.dae's intact source (a cube and a camera)."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.mesh.primitive_cube_add(size=2.0)
    cube = bpy.context.active_object
    select_only(cube)
    bpy.ops.wm.obj_export(filepath=os.path.join(out, "no-camera.obj"), export_materials=False,
                          export_selected_objects=True)
    bpy.ops.export_mesh.stl(filepath=os.path.join(out, "no-camera.stl"), use_selection=True)
    bpy.ops.export_mesh.ply(filepath=os.path.join(out, "no-camera.ply"), use_selection=True)

    cam = new_camera("Cam", 35.0, "AUTO")
    cam.location = (6, -6, 4)
    cam.rotation_euler = look_at_euler(cam.location, (0, 0, 0))
    intact = os.path.join(out, "memory-bomb-intact.dae")
    bpy.ops.wm.collada_export(filepath=intact)
    with open(intact, "rb") as f:
        dae = bytearray(f.read())
    os.remove(intact)
    return dae


def write_damaged_copies(out, small_dae):
    with open(os.path.join(out, "scene.fbx"), "rb") as f:
        fbx = f.read()
    # Past the header, the settings and the definitions: 2 KiB into the objects' record.
    objects = fbx.index(b"\x07Objects")
    with open(os.path.join(out, "truncated.fbx"), "wb") as f:
        f.write(fbx[:objects + 2048])

    # assimp's Collada parser reads a <p> list by strtol10 and a skip of white space; a byte that
    # is neither digit, sign nor space stops both, and the loop appends index 0 until memory runs
    # out (NOTES.md).
    first = small_dae.index(b"<p>") + len(b"<p>")
    assert small_dae[first:first + 1].isdigit()
    small_dae[first:first + 1] = b"."
    with open(os.path.join(out, "memory-bomb.dae"), "wb") as f:
        f.write(small_dae)


# ASCII FBX with one camera node "Cam" whose transform uses FBX pivot properties, keyed over one
# second at 24 fps: Lcl Translation X from 0 to 100 and Lcl Rotation Y from 0 to 90 degrees, both
# linear. Y up, metres (UnitScaleFactor 100). Blender writes no such properties, so these are
# written here; what assimp makes of them is in NOTES.md.
PIVOT_FBX = """; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
	Creator: "tests/data/formats/make_fixtures.py"
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",1
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",2
		P: "FrontAxisSign", "int", "Integer", "",1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",100
		P: "TimeMode", "enum", "", "",11
	}
}
Objects:  {
	NodeAttribute: 1000, "NodeAttribute::Cam", "Camera" {
		Properties70:  {
			P: "FieldOfView", "FieldOfView", "", "A",40
			P: "AspectWidth", "double", "Number", "",1920
			P: "AspectHeight", "double", "Number", "",1080
		}
		TypeFlags: "Camera"
	}
	Model: 2000, "Model::Cam", "Camera" {
		Version: 232
		Properties70:  {
			P: "RotationActive", "bool", "", "",1
			P: "%(property)s", "Vector3D", "Vector", "",%(value)s
		}
	}
	AnimationStack: 3000, "AnimStack::Take", "" {
		Properties70:  {
			P: "LocalStart", "KTime", "Time", "",0
			P: "LocalStop", "KTime", "Time", "",46186158000
		}
	}
	AnimationLayer: 3001, "AnimLayer::Base", "" {
	}
%(curves)s}
Connections:  {
	C: "OO",2000,0
	C: "OO",1000,2000
	C: "OO",3001,3000
	C: "OO",3002,3001
	C: "OO",3004,3001
	C: "OP",3002,2000, "Lcl Translation"
	C: "OP",3003,3002, "d|X"
	C: "OP",3004,2000, "Lcl Rotation"
	C: "OP",3005,3004, "d|Y"
}
"""

PIVOT_CURVE = """	AnimationCurveNode: %(node)d, "AnimCurveNode::%(what)s", "" {
		Properties70:  {
			P: "d|X", "Number", "", "A",0
			P: "d|Y", "Number", "", "A",0
			P: "d|Z", "Number", "", "A",0
		}
	}
	AnimationCurve: %(curve)d, "AnimCurve::", "" {
		Default: 0
		KeyVer: 4009
		KeyTime: *2 {
			a: 0,46186158000
		}
		KeyValueFloat: *2 {
			a: 0,%(end)s
		}
		KeyAttrFlags: *1 {
			a: 260
		}
		KeyAttrDataFloat: *4 {
			a: 0,0,0,0
		}
		KeyAttrRefCount: *1 {
			a: 2
		}
	}
"""


def write_pivot_files(out):
    curves = (PIVOT_CURVE % {"node": 3002, "what": "T", "curve": 3003, "end": 100} +
              PIVOT_CURVE % {"node": 3004, "what": "R", "curve": 3005, "end": 90})
    for name, prop, value in (("pivot-prerotation.fbx", "PreRotation", "-90,0,0"),
                              ("pivot-rotation-pivot.fbx", "RotationPivot", "5,7,0")):
        with open(os.path.join(out, name), "w") as f:
            f.write(PIVOT_FBX % {"property": prop, "value": value, "curves": curves})


def main():
    out = out_dir()
    scene = build_scene()
    write_json(os.path.join(out, "readings.json"), readings(scene))
    export_scene(scene, out)
    export_all_actions(out)
    small_dae = export_meshes_without_camera(out)
    write_damaged_copies(out, small_dae)
    write_pivot_files(out)


main()
