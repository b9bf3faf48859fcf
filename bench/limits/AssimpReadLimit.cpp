// The limit of an FBX or Collada read: the file read whole and handed to assimp with the one
// importer and the properties the tool's reader sets, no post-processing, the scene's cameras and
// animation keys counted (so that nothing is left unread) and printed. One thread, no child process.
// Usage: bench_assimp_limit FILE.fbx|FILE.dae
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_assimp_limit FILE.fbx|FILE.dae\n");
    return 2;
  }
  const std::string path = argv[1];
  // Read whole in one go, as the tool reads it: the size, then one read into room of that size.
  std::vector<char> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  bool read = in && std::fseek(in, 0, SEEK_END) == 0;
  const long size = read ? std::ftell(in) : -1;
  read = read && size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size));
    read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
  }
  if (in) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const char* extension = path.ends_with(".dae") ? "dae" : "fbx";
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
  const aiScene* s = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, extension);
  if (!s) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), importer.GetErrorString());
    return 1;
  }
  unsigned long keys = 0;
  for (unsigned a = 0; a < s->mNumAnimations; ++a) {
    for (unsigned c = 0; c < s->mAnimations[a]->mNumChannels; ++c) {
      const aiNodeAnim* ch = s->mAnimations[a]->mChannels[c];
      keys += ch->mNumPositionKeys + ch->mNumRotationKeys + ch->mNumScalingKeys;
    }
  }
  std::printf("%u cameras, %lu keys\n", s->mNumCameras, keys);
  return 0;
}
