#include "cli/SceneSetup.h"

#include "gltf/SceneBuilder.h"
#include "gltf/SceneReader.h"
#include "runtime/scene/Node.h"

namespace cli {

gltf::Result<LoadedScene> LoadScene(const std::optional<std::filesystem::path>& file, const SceneOptions& options,
                                    const Console& console) {
  LoadedScene loaded;
  if (file) {
    auto doc = gltf::LoadDocument(*file);
    if (!doc) return doc.error();
    loaded.document = std::move(*doc);
  } else {
    loaded.document = gltf::EmptyDocument();
  }
  gltf::ReadOptions read;
  read.framesPerSecond = options.framesPerSecond;
  read.animation = options.animation;
  read.defaultAspect = options.aspect;
  auto description = gltf::ReadScene(loaded.document, read);
  if (!description) {
    return gltf::Error{(file ? file->string() + ": " : std::string()) + description.error().message};
  }
  for (const std::string& w : description->warnings) console.Warn((file ? file->string() + ": " : std::string()) + w);
  loaded.scene = std::make_unique<runtime::Scene>();
  if (gltf::Status s = gltf::BuildScene(*description, *loaded.scene); !s) {
    return gltf::Error{(file ? file->string() + ": " : std::string()) + s.error().message};
  }
  return loaded;
}

gltf::Result<runtime::Module> OpenModule(const GlobalOptions& options) {
  auto module = options.module ? runtime::Module::Open(*options.module) : runtime::Module::Open();
  if (!module) return gltf::Error{"cannot load the module: " + module.Error()};
  return std::move(*module);
}

std::vector<runtime::Node*> SceneCameras(runtime::Scene& scene) {
  std::vector<runtime::Node*> cameras;
  const TimeValue now = scene.CurrentTime();
  scene.ForEachNode([&](runtime::Node& node) {
    SceneObject* object = node.EvaluateObject(now);
    if (object && object->GetSuperClassId() == CAMERA_CLASS_ID) cameras.push_back(&node);
    return true;
  });
  return cameras;
}

std::string NodePath(const runtime::Node& node) {
  std::string path = node.Name();
  for (const runtime::Node* p = node.Parent(); p != nullptr; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

} // namespace cli
