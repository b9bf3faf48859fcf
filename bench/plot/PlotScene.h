#pragma once
// A scene file for the whole-process plot figure: the loop flight as an animated camera over the
// hills as one mesh, in a .glb.
#include <cstddef>
#include <filesystem>

namespace plotbench {

/// Writes a .glb with the node "Terrain" (MakeHills(triangles) as one indexed mesh) and the node
/// "Camera" flying MakeLoopFlight(frames), one LINEAR key a frame at 30 frames a second, both in
/// glTF axes (Y up). False when the file cannot be written.
bool WritePlotScene(const std::filesystem::path& path, std::size_t frames, std::size_t triangles);

} // namespace plotbench
