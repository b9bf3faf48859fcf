#pragma once
// FBX (.fbx) and Collada (.dae) as scene file formats of the tool, read through assimp in a
// bounded child process. Read only: assimp 5.2.5's FBX writer makes files that neither assimp
// nor Blender open, and its Collada writer gets key times wrong.
#include "formats/SceneFormat.h"
#include "formats/assimp/BoundedChild.h"
#include "formats/assimp/SceneReader.h"

namespace assimp {

/// Reads source as kind in a child process under limits: a file that makes assimp exceed them
/// is an Error saying which ("'x.dae' could not be read: the reader ran out of memory (limit 2
/// GiB)").
Result<std::unique_ptr<formats::LoadedFile>> ReadBounded(const formats::Source& source, FileKind kind,
                                                         const formats::ReadOptions& options, const ChildLimits& limits);

extern const formats::SceneFormat kFbxFormat;
extern const formats::SceneFormat kColladaFormat;

} // namespace assimp
