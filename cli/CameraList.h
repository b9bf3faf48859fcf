#pragma once
// The cameras of a scene as the export dialog lists them, and the choice of one by name, path or
// number.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/SceneSetup.h"
#include "scene/SceneDescription.h"

namespace cli {

/// A camera as `cameras` lists it and --camera chooses it.
struct ListedCamera {
  runtime::Node* node = nullptr;
  /// Its line in the export dialog's list, counted from 1: what #N names.
  int number = 0;
  /// NodePath: the names from the top of the scene down, as the dialog shows names.
  std::string path;
  /// What the scene file said of it; null for a camera the file did not describe.
  const scene::CameraDescription* description = nullptr;
};

/// The scene's cameras in the dialog's order.
std::vector<ListedCamera> ListCameras(LoadedScene& loaded);

/// Which camera --camera names, and which others it names too (a name several cameras share).
struct CameraChoice {
  std::size_t index = 0;
  std::vector<std::size_t> alsoNamed;
};

/// The camera whose path is `wanted`, else whose name (up to a NUL, as the dialog compares names)
/// is, else "#N"; of several, the first, as the dialog would select. An Error listing the cameras
/// when none is.
Result<CameraChoice> ChooseCamera(const std::vector<ListedCamera>& cameras, const std::string& wanted);

/// What to add to "has no cameras" where the file's maker is known to leave cameras out by
/// default: Blender's glTF exporter writes them only with Include > Cameras ticked. Empty else.
std::string NoCamerasHint(const LoadedScene& loaded);

/// "#1 FlightCam, #2 Tower/TowerCam": the cameras as a message lists them, the first
/// kListedCameras of them and then how many more (a scene may hold 100,000).
std::string CameraNames(const std::vector<ListedCamera>& cameras);

/// Cameras a message names before it gives the count of the rest.
inline constexpr std::size_t kListedCameras = 10;

/// The first of items joined by ", ", then " and N more (TOTAL in all)" when total is more
/// than were given.
std::string ListedWithCount(const std::vector<std::string>& items, std::size_t total);

} // namespace cli
