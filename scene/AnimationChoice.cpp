/*
 * Resolves which of a file's animations play, as indices into the span the caller passes. Requests
 * go through NamedAnimations, which tries names before numbers; with no request, DefaultAnimations
 * groups the animations by the nodes they move and settles nodes moved more than once. Both fail
 * with an Error whose text is built by Label and AnimationList, so an unnamed animation is shown
 * by the same number that ParseIndex reads back.
 */
#include "scene/AnimationChoice.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

namespace scene {
namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Label(std::span<const AnimationInfo> all, std::size_t a) {
  return all[a].name.empty() ? std::to_string(a) : Quoted(all[a].name);
}

// Accepts plain decimal numbers only: "0" and "12" pass, "07" does not. from_chars stops at the
// first non-digit, so the end check is what refuses "3x", and ec refuses a number too large for
// size_t. The value in out counts only when this returns true.
bool ParseIndex(std::string_view s, std::size_t& out) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

/// The object a take named "Object|Action" is for, or nothing for another name.
std::string_view TakeObject(std::string_view take) {
  const std::size_t bar = take.find('|');
  // "Cube|Spin" gives "Cube", while "|Spin" and "Cube|" give an empty view. The result points into
  // take and must not outlive it.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == take.size()) return {};
  return take.substr(0, bar);
}

}  // namespace

std::string AnimationList(std::span<const AnimationInfo> all) {
  std::string list;
  // Ten animations show eight labels and then " and 2 more".
  const std::size_t shown = std::min<std::size_t>(all.size(), 8);
  for (std::size_t a = 0; a < shown; ++a) list += (a ? ", " : "") + Label(all, a);
  if (all.size() > shown) list += " and " + std::to_string(all.size() - shown) + " more";
  return list.empty() ? "none" : list;
}

base::Result<std::vector<std::size_t>> NamedAnimations(std::span<const AnimationInfo> all,
                                                          std::span<const std::string> requested) {
  std::vector<std::size_t> chosen;
  for (const std::string& wanted : requested) {
    // all.size() stands for "not found yet". The scan stops at the first match, so the earliest of
    // several animations with the same name wins.
    std::size_t found = all.size();
    for (std::size_t a = 0; a < all.size() && found == all.size(); ++a) {
      const AnimationInfo& info = all[a];
      if ((!info.name.empty() && info.name == wanted) || (!info.otherName.empty() && info.otherName == wanted)) found = a;
    }
    std::size_t index = 0;
    // Numbers come second, so a request for "2" picks an animation named "2" before the one at
    // index 2.
    if (found == all.size() && ParseIndex(wanted, index) && index < all.size()) found = index;
    if (found == all.size()) {
      return base::Error{"no animation " + Quoted(wanted) + " in the file; it has " + AnimationList(all)};
    }
    // An animation asked for by name and again by number stays once, at its first place.
    if (std::find(chosen.begin(), chosen.end(), found) == chosen.end()) chosen.push_back(found);
  }
  return chosen;
}

base::Result<std::vector<std::size_t>> DefaultAnimations(std::span<const AnimationInfo> all,
                                                            std::vector<std::string>& warnings) {
  std::map<std::string, std::vector<std::size_t>> movers;  // node -> the animations that move it
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (const std::string& node : all[a].nodes) {
      auto& list = movers[node];
      // Animations are visited in ascending order, so a node listed twice in one animation can
      // only repeat the last entry. Two entries in a list therefore always mean two different
      // animations.
      if (list.empty() || list.back() != a) list.push_back(a);
    }
  }
  std::vector<bool> dropped(all.size(), false);
  std::vector<std::string> own;
  for (const auto& entry : movers) {
    // Named, not bound: clang before 16 cannot capture a structured binding in a lambda.
    const std::string& node = entry.first;
    const std::vector<std::size_t>& list = entry.second;
    if (list.size() < 2) continue;
    const bool perObject = std::all_of(list.begin(), list.end(), [&](std::size_t a) {
      return TakeObject(all[a].name) == node;
    });
    if (!perObject) {
      return base::Error{"animation " + Label(all, list[0]) + " and animation " + Label(all, list[1]) +
                            " both animate node " + Quoted(node) + "; choose one animation with --animation (the file has " +
                            AnimationList(all) + ")"};
    }
    // For node "Cube" the wanted take is "Cube|CubeAction".
    const std::string mine = node + "|" + node + "Action";
    const auto it = std::find_if(list.begin(), list.end(), [&](std::size_t a) { return all[a].name == mine; });
    if (it == list.end()) {
      std::string takes;
      for (std::size_t a : list) takes += (takes.empty() ? "" : ", ") + Label(all, a);
      return base::Error{"node " + Quoted(node) + " is moved by the takes " + takes +
                            " and the file does not say which one it plays; name one take per object with --animation "
                            "(for example --animation " + Label(all, list[0]) + "), or export with All Actions off"};
    }
    // No later node overwrites these flags: a take in the shared lists of two nodes names only one
    // of them, and fails the perObject test for the other.
    for (std::size_t a : list) dropped[a] = a != *it;
    own.push_back(Quoted(mine));
  }
  std::vector<std::size_t> chosen;
  // Walking by index keeps the file's order, and animations without a conflict stay in, even those
  // that move no node.
  for (std::size_t a = 0; a < all.size(); ++a) {
    if (!dropped[a]) chosen.push_back(a);
  }
  if (!own.empty()) {
    std::string list;
    for (const std::string& t : own) list += (list.empty() ? "" : ", ") + t;
    warnings.push_back("the file holds a take for every action on every object (Blender's FBX export with All Actions "
                       "on) and does not say which action each object plays: each plays the action named after it (" +
                       list + "); choose others with --animation");
  }
  return chosen;
}

}  // namespace scene
