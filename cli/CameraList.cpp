/*
 * Lists a scene's cameras with their numbers, paths and file descriptions, and finds the one a
 * user's text names. ListCameras makes the list that ChooseCamera and CameraNames work on. A
 * camera's number is its index in that list plus one, and ChooseCamera turns #N back into an index
 * on that basis, so the list must not be filtered or sorted in between.
 */
#include "cli/CameraList.h"

#include <charconv>
#include <unordered_map>

#include "cli/Text.h"
#include "runtime/scene/Node.h"

namespace cli {

std::vector<ListedCamera> ListCameras(LoadedScene& loaded) {
  // The builder made the runtime's nodes from the description's, in the same depth-first order.
  std::unordered_map<const runtime::Node*, const scene::CameraDescription*> described;
  // Without a file the map stays empty and every camera gets a null description.
  if (loaded.file) {
    const scene::SceneDescription& d = loaded.file->description;
    const std::vector<runtime::Node*> nodes = loaded.scene->Nodes();
    // Nodes are paired by index, which means something only while both lists have the same length.
    // If they differ, no camera is described, rather than some being given another's description.
    if (nodes.size() == d.nodes.size()) {
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        const int camera = d.nodes[i].camera;
        // A negative index marks a node without a camera; one past the end is ignored too.
        if (camera >= 0 && static_cast<std::size_t>(camera) < d.cameras.size()) {
          described[nodes[i]] = &d.cameras[static_cast<std::size_t>(camera)];
        }
      }
    }
  }
  std::vector<ListedCamera> cameras;
  for (runtime::Node* node : SceneCameras(*loaded.scene)) {
    ListedCamera entry;
    entry.node = node;
    entry.number = static_cast<int>(cameras.size()) + 1;
    entry.path = NodePath(*node);
    const auto it = described.find(node);
    // The pointer leads into the description held by `loaded`, so the list must not outlive it.
    entry.description = it == described.end() ? nullptr : it->second;
    cameras.push_back(std::move(entry));
  }
  return cameras;
}

std::string NoCamerasHint(const LoadedScene& loaded) {
  if (!loaded.file || loaded.file->description.generator.find("Blender") == std::string::npos) return {};
  return " (it was written by Blender's glTF exporter, which leaves cameras out unless Include > Cameras is "
         "ticked in its export options)";
}

std::string ListedWithCount(const std::vector<std::string>& items, std::size_t total) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
  // With 10 items and a total of 12 this adds " and 2 more (12 in all)". The comparison also keeps
  // the unsigned subtraction from wrapping.
  if (total > items.size()) {
    list += " and " + std::to_string(total - items.size()) + " more (" + std::to_string(total) + " in all)";
  }
  return list;
}

std::string CameraNames(const std::vector<ListedCamera>& cameras) {
  if (cameras.empty()) return "none";
  std::vector<std::string> shown;
  // Texts are built only for the cameras that will be shown, while the full count is passed on for
  // the "more" part.
  for (std::size_t i = 0; i < cameras.size() && i < kListedCameras; ++i) {
    shown.push_back("#" + std::to_string(cameras[i].number) + " " + cameras[i].path);
  }
  return ListedWithCount(shown, cameras.size());
}

Result<CameraChoice> ChooseCamera(const std::vector<ListedCamera>& cameras, const std::string& wanted) {
  // Goes through the whole list: the first match becomes the choice, later ones are noted in
  // alsoNamed, and no match gives an empty optional so that the next rule is tried.
  const auto pick = [&](auto matches) -> std::optional<CameraChoice> {
    std::optional<CameraChoice> choice;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      if (!matches(cameras[i])) continue;
      if (!choice) {
        choice = CameraChoice{i, {}};
      } else {
        choice->alsoNamed.push_back(i);
      }
    }
    return choice;
  };
  // The order of the rules matters: a camera whose path or name is literally "#2" is found before
  // "#2" is read as a number.
  if (auto byPath = pick([&](const ListedCamera& c) { return c.path == wanted; })) return *byPath;
  if (auto byName = pick([&](const ListedCamera& c) { return DialogName(c.node->Name()) == wanted; })) return *byName;
  if (wanted.size() > 1 && wanted[0] == '#') {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(wanted.data() + 1, wanted.data() + wanted.size(), n);
    // The whole rest must be a number within the list: "#2" gives index 1, while "#0", "#2x", a
    // number too large for the type and one beyond the last camera all end in the error below.
    if (ec == std::errc() && end == wanted.data() + wanted.size() && n >= 1 && n <= cameras.size()) {
      return CameraChoice{n - 1, {}};
    }
  }
  return Error{"no camera '" + wanted + "' in the scene; its cameras are " + CameraNames(cameras) +
               " (give a name, a path or #N)"};
}

} // namespace cli
