#pragma once
// FBX and Collada files into the scene description, through assimp. This runs assimp in the
// calling process with no bound on its memory or time: a damaged file can make assimp 5.2.5 take
// all the machine's memory, so the format reads through BoundedRead.h, which runs this in a
// child process. Tests and the fuzz target call it directly.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "formats/SceneFormat.h"
#include "scene/SceneDescription.h"

namespace assimp {

using base::Error;
using base::Result;
using base::Status;

enum class FileKind { Fbx, Collada };

/// How a message that starts with the file names it: 'x.fbx', or standard input.
std::string Mention(const std::string& name);

/// Reads a whole file's bytes as kind, with only that kind's assimp importer. Nodes come in
/// assimp's order (depth first); the root node, when it only turns and scales the world, goes into
/// the roots' transforms, and so do the FBX file's stated axes and units. Each camera is turned
/// from its file's view direction (FBX +X, Collada -Z) into the host's -Z within its own node.
/// Errors: assimp's own and a file without cameras (naming what it holds), each a whole sentence
/// that starts with the file; two animations for one node, key times that do not increase,
/// values that are not finite, with the file as context. name is how messages name the file
/// (formats::Source::Name()). done, when given, is handed the outcome while assimp's scene and
/// the file's facts are still held: a reader child sends its reply from there and ends, without
/// paying to free them.
using ReadDone = std::function<void(const Result<scene::SceneDescription>&)>;
Result<scene::SceneDescription> ReadScene(std::span<const std::uint8_t> file, FileKind kind, const std::string& name,
                                          const formats::ReadOptions& options, const ReadDone& done = {});
/// The same for bytes the read may free once a copy made for assimp (FBX with compressed arrays,
/// Collada with animations) has replaced them.
Result<scene::SceneDescription> ReadScene(std::vector<std::uint8_t>&& file, FileKind kind, const std::string& name,
                                          const formats::ReadOptions& options, const ReadDone& done = {});

} // namespace assimp
