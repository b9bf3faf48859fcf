# Makes blender-without-cameras.glb: Blender's default scene (a cube, a light and a camera) through
# Blender's glTF exporter with its default settings, which leave the camera out unless
# Include > Cameras is ticked.
#   blender --background --factory-startup --python tests/data/cli/make_blender_without_cameras.py
import os
import bpy

here = os.path.dirname(os.path.abspath(__file__))
bpy.ops.export_scene.gltf(filepath=os.path.join(here, "blender-without-cameras.glb"), export_format="GLB")
