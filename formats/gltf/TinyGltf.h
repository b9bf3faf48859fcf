#pragma once
// tinygltf as this project configures it: no image decoding or writing, no external images, no
// file system of its own (every file is read through SceneFolder's callbacks). Every file that
// uses tinygltf includes this header, so that all see the same definitions of its classes.
#ifndef TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE
#endif
#ifndef TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#endif
#ifndef TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#endif
#ifndef TINYGLTF_NO_FS
#define TINYGLTF_NO_FS
#endif
// tinygltf 2.7.0 forgets <fstream> when TINYGLTF_NO_FS is set (its writer still names ofstream).
#include <fstream>

#include <tiny_gltf.h>
