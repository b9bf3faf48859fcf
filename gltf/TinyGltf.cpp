// The one translation unit that compiles tinygltf. It never decodes or writes images and has no
// file system of its own: every file it reads goes through SceneFolder's callbacks.
// tinygltf 2.7.0 forgets <fstream> when TINYGLTF_NO_FS is set (its writer still names ofstream).
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
