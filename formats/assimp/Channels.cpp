/*
 * Decides which animations play and gives each animated node one channel with its keys, tick rate
 * and start time. FindChannels comes first: a Collada file brings channels already read into
 * context.collada, while other files go through the shared choice of animations, with FbxStart
 * working out where an FBX take begins. It leaves channels, infos and blenderStart in the
 * ReadContext. SayBlendersFirstFrame and WarnOfStillAncestors read those afterwards and add
 * nothing but warnings; the second also needs the nodes in context.out.
 */
#include "formats/assimp/Channels.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/Time.h"
#include "formats/assimp/ColladaTracks.h"
#include "formats/assimp/ReadContext.h"

namespace assimp::reader {
namespace {

using base::Error;
using base::Status;

std::string AnimationLabel(const aiAnimation& a, unsigned index) {
  return a.mName.length > 0 ? "animation " + Quoted(a.mName.C_Str()) : "animation " + std::to_string(index);
}

/// The animations as the shared choice sees them: their names and the objects they move.
std::vector<scene::AnimationInfo> AnimationInfos(const aiScene& s) {
  std::vector<scene::AnimationInfo> infos(s.mNumAnimations);
  for (unsigned a = 0; a < s.mNumAnimations; ++a) {
    const aiAnimation& anim = *s.mAnimations[a];
    infos[a].name = anim.mName.C_Str();
    for (unsigned c = 0; c < anim.mNumChannels; ++c) {
      const std::string object = ObjectOf(anim.mChannels[c]->mNodeName.C_Str());
      // Several channels may move one object, which is listed once.
      if (std::find(infos[a].nodes.begin(), infos[a].nodes.end(), object) == infos[a].nodes.end()) infos[a].nodes.push_back(object);
    }
  }
  return infos;
}

/// assimp moves every FBX take to start at tick 0: with a stated span by the take's LocalStart,
/// without one by its first key. The file still has the span; the first key's time is lost.
double FbxStart(ReadContext& context, const aiAnimation& anim, const std::string& label,
                const std::vector<FbxTake>& takes, double ticksPerSecond) {
  const FbxTake* take = nullptr;
  for (const FbxTake& t : takes) {
    if (t.name == anim.mName.C_Str()) take = &t;
  }
  // A lone take belongs to a lone animation even when their names differ.
  if (!take && takes.size() == 1 && context.file.mNumAnimations == 1) take = &takes.front();
  // Tested before the span, so a take with a stop but no start still begins one frame in: at 25
  // frames per second, 0.04 s.
  if (take && FromBlendersFirstFrame(*take)) {
    context.blenderStart = true;
    return FileFrameSeconds(context, ticksPerSecond);
  }
  // A missing end counts as 0, and a span from 0 to 0 as unstated. A take from 0 to a later stop
  // returns 0 without a warning.
  if (take && (take->localStart.value_or(0) != 0 || take->localStop.value_or(0) != 0)) {
    return static_cast<double>(take->localStart.value_or(0)) / kFbxTimePerSecond;
  }
  context.out.warnings.push_back(label + (take ? " states no time span" : " is not found among the file's takes") +
                                 ": its first key is taken as frame 0");
  return 0.0;
}

} // namespace

Status FindChannels(ReadContext& context) {
  auto& out = context.out;
  context.infos = AnimationInfos(context.file);
  if (context.collada) {
    out.warnings.insert(out.warnings.end(), context.collada->warnings.begin(), context.collada->warnings.end());
    for (const ColladaNodeAnimation& a : context.collada->nodes) {
      Channel channel;
      // context.colladaKeys holds the keys and the channel merely points at them, so they must
      // last as long as the channel is used.
      channel.keys = context.colladaKeys.emplace_back(NodeAnimOf(a)).get();
      channel.label = a.label;
      // Collada key times are in seconds, so one tick is one second.
      channel.ticksPerSecond = 1.0;
      channel.step = a.interpolation == ColladaInterpolation::Step;
      context.channels.emplace(a.node, std::move(channel));
    }
    // The animations asked for were already picked when the Collada facts were read, so
    // context.chosen is left alone.
    return {};
  }
  auto selected = context.options.animations.empty() ? scene::DefaultAnimations(context.infos, out.warnings)
                                                     : scene::NamedAnimations(context.infos, context.options.animations);
  if (!selected) return selected.error();
  context.chosen = *selected;
  const std::vector<FbxTake> none;
  const std::vector<FbxTake>& takes = context.facts ? context.facts->takes : none;
  std::map<std::string, std::string> claimed;
  for (std::size_t a : context.chosen) {
    const aiAnimation& anim = *context.file.mAnimations[a];
    // Skipped before FbxStart, so an animation that moves nothing brings no warning about its
    // start.
    if (anim.mNumChannels == 0) continue;
    Channel base;
    base.label = AnimationLabel(anim, static_cast<unsigned>(a));
    if (std::isfinite(anim.mTicksPerSecond) && anim.mTicksPerSecond > 0.0) base.ticksPerSecond = anim.mTicksPerSecond;
    if (context.kind == FileKind::Fbx) {
      base.startSeconds = FbxStart(context, anim, base.label, takes, base.ticksPerSecond);
      // FBX keys come in frames of the file's rate.
      const double rate = std::round(base.ticksPerSecond);
      // The first chosen animation with a whole rate sets the file's: 29.97 rounds to 30, is 0.03
      // off and is passed over, and a following 24 is kept.
      if (std::fabs(rate - base.ticksPerSecond) < 1e-9 && rate <= base::kTicksPerSecond && !context.fbxRate) {
        context.fbxRate = static_cast<int>(rate);
      }
    }
    for (unsigned c = 0; c < anim.mNumChannels; ++c) {
      const aiNodeAnim* keys = anim.mChannels[c];
      const std::string node = keys->mNodeName.C_Str();
      const auto [it, fresh] = claimed.emplace(node, base.label);
      // A node has room for one channel; without this check the emplace below would silently keep
      // the first and drop the second.
      if (!fresh) {
        return Error{it->second + " and " + base.label + " both animate node " + Quoted(node) +
                     "; choose one animation with --animation (the file has " + scene::AnimationList(context.infos) + ")"};
      }
      Channel channel = base;
      channel.keys = keys;
      context.channels.emplace(node, std::move(channel));
      if (keys->mPreState == aiAnimBehaviour_REPEAT || keys->mPreState == aiAnimBehaviour_LINEAR ||
          keys->mPostState == aiAnimBehaviour_REPEAT || keys->mPostState == aiAnimBehaviour_LINEAR) {
        out.warnings.push_back(base.label + ", node " + Quoted(node) +
                               ": the file repeats or extends the keys beyond their span; the host holds the end keys");
      }
    }
  }
  return {};
}

// "Cube|CubeAction" without a LocalStart passes. "|CubeAction" and "Cube|" fail, since both sides
// of the bar must hold text, and so does a take that states a LocalStart of 0.
bool FromBlendersFirstFrame(const FbxTake& take) {
  const std::size_t bar = take.name.find('|');
  return !take.localStart && bar != std::string::npos && bar > 0 && bar + 1 < take.name.size();
}

double FileFrameSeconds(const ReadContext& context, double ticksPerSecond) {
  return context.facts && context.facts->rate ? 1.0 / context.facts->rate->PerSecond() : 1.0 / ticksPerSecond;
}

void SayBlendersFirstFrame(ReadContext& context) {
  if (!context.blenderStart) return;
  auto& warnings = context.out.warnings;
  const std::string why = "Blender writes these takes from frame 0 and plays them from its first frame, taken as frame 1";
  // Joins the sentence about takes only when that is the last warning so far; a warning added in
  // between makes this one stand alone, in the longer wording that explains itself.
  if (!warnings.empty() && warnings.back().starts_with("the file holds a take for every action")) {
    warnings.back() += "; " + why;
  } else {
    warnings.push_back("the file's takes are named Object|Action and state no start, as Blender's FBX export "
                       "with All Actions on writes them: " + why);
  }
}

void WarnOfStillAncestors(ReadContext& context) {
  const auto& nodes = context.out.nodes;
  const auto& infos = context.infos;
  std::set<std::string> moving;
  // Channels go by node name but are compared as objects here, so a channel on any node of an
  // object makes the object count as moving.
  for (const auto& [node, channel] : context.channels) moving.insert(ObjectOf(node));
  std::set<std::string> warned;
  for (const scene::NodeDescription& n : nodes) {
    if (n.kind != scene::NodeKind::Camera) continue;
    const std::string camera = ObjectOf(n.name);
    for (int p = n.parent; p >= 0; p = nodes[static_cast<std::size_t>(p)].parent) {
      const std::string ancestor = ObjectOf(nodes[static_cast<std::size_t>(p)].name);
      // The insert must stay last: it marks a pair as seen only once the ancestor is known to be
      // another object that stands still.
      if (ancestor == camera || moving.count(ancestor) > 0 || !warned.insert(camera + "/" + ancestor).second) continue;
      const std::string mine = ancestor + "|" + ancestor + "Action";
      std::optional<std::size_t> mover;
      for (std::size_t a = 0; a < infos.size(); ++a) {
        if (std::find(infos[a].nodes.begin(), infos[a].nodes.end(), ancestor) == infos[a].nodes.end()) continue;
        // The first animation that moves the ancestor is taken until one bears its own name: for
        // "Rig", "Rig|RigAction" replaces an earlier "Cam|CamAction" that also moves it.
        if (!mover || infos[a].name == mine) mover = a;
      }
      if (!mover) continue;
      const std::string take = infos[*mover].name.empty() ? std::to_string(*mover) : infos[*mover].name;
      context.out.warnings.push_back("camera " + Quoted(camera) + ": its ancestor " + Quoted(ancestor) +
                                     " stands still in the animations played, but animation " + Quoted(take) +
                                     " moves it; add --animation " + Quoted(take) + " to play both");
    }
  }
}

} // namespace assimp::reader
