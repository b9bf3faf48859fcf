/*
 * Flattens a read's outcome into one run of bytes and rebuilds it. EncodeOutcome appends through
 * Writer the magic, a kind byte, then either the error's two strings or the scene's lists, each
 * led by its count. DecodeOutcome takes them back through Reader in exactly that order, with no
 * tags or field names to realign on. A field added to one side therefore needs the same place and
 * width on the other, and the least item sizes given to Count must follow.
 */
#include "formats/assimp/DescriptionWire.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace assimp {
namespace {

using base::Error;
using base::Result;
using scene::SceneDescription;

// Opens error and description replies alike and is compared byte for byte, so a change to any byte
// makes the decoder refuse replies written with the old value.
constexpr char kMagic[8] = {'T', 'V', 'S', 'D', 0, 0, 0, 1};
enum : std::uint8_t { kDescription = 0, kError = 1 };

// Appends values with no padding or alignment between them. Callers cast ints and enums to fixed
// widths first, so that both ends agree on the size of each field.
class Writer {
public:
  template <class T>
  void Put(const T& v) {
    // Raw bytes stand for the value only in such types; one that owns memory would send its
    // pointer instead of its contents.
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void Put(const std::string& s) {
    Put(static_cast<std::uint64_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  // The leading count is of elements, not bytes: three floats take 8 + 12 = 20 bytes. T must be
  // trivially copyable here too.
  template <class T, class A>
  void PutAll(const std::vector<T, A>& v) {
    Put(static_cast<std::uint64_t>(v.size()));
    const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
    bytes.insert(bytes.end(), p, p + v.size() * sizeof(T));
  }
  std::vector<std::uint8_t> bytes;
};

// Walks the bytes without owning them, so they must outlive it. pos never passes the end, which
// keeps bytes.size() - pos from wrapping. A failed read may already have consumed a length, so
// callers give up at the first false.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}

  template <class T>
  bool Get(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bytes.size() - pos < sizeof v) return false;
    std::memcpy(&v, bytes.data() + pos, sizeof v);
    pos += sizeof v;
    return true;
  }
  bool Get(std::string& s) {
    std::uint64_t n = 0;
    // The length is compared while still 64 bits wide, before it is narrowed or anything is
    // allocated.
    if (!Get(n) || n > bytes.size() - pos) return false;
    s.assign(reinterpret_cast<const char*>(bytes.data() + pos), static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    return true;
  }
  template <class T, class A>
  bool GetAll(std::vector<T, A>& v) {
    std::uint64_t n = 0;
    // Dividing the room left avoids an overflow: a count of 2^62 four-byte elements would multiply
    // to 0 and pass. With 10 bytes left, at most 2 such elements are accepted.
    if (!Get(n) || n > (bytes.size() - pos) / sizeof(T)) return false;
    v.resize(static_cast<std::size_t>(n));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!v.empty()) std::memcpy(v.data(), bytes.data() + pos, v.size() * sizeof(T));
    pos += v.size() * sizeof(T);
    return true;
  }
  /// A count of items at least `least` bytes each, which the rest of the reply must have room for.
  bool Count(std::uint64_t& n, std::size_t least) { return Get(n) && n <= (bytes.size() - pos) / least; }
  bool AtEnd() const { return pos == bytes.size(); }

private:
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

void PutPoint(Writer& w, const Point3& p) { w.Put(p.x), w.Put(p.y), w.Put(p.z); }
bool GetPoint(Reader& r, Point3& p) { return r.Get(p.x) && r.Get(p.y) && r.Get(p.z); }

Error Damaged(const std::string& what) { return Error{"the reader's reply is damaged (" + what + ")"}; }

} // namespace

std::vector<std::uint8_t> EncodeOutcome(const Result<SceneDescription>& outcome) {
  Writer w;
  for (char c : kMagic) w.Put(c);
  if (!outcome) {
    w.Put(std::uint8_t{kError});
    w.Put(outcome.error().message);
    w.Put(outcome.error().context);
    // A member of a local is not moved implicitly on return; without std::move the whole buffer
    // would be copied.
    return std::move(w.bytes);
  }
  const SceneDescription& d = *outcome;
  w.Put(std::uint8_t{kDescription});
  w.Put(static_cast<std::int32_t>(d.framesPerSecond.frames));
  w.Put(static_cast<std::int32_t>(d.framesPerSecond.seconds));
  w.Put(static_cast<std::int32_t>(d.animationRange.Start()));
  w.Put(static_cast<std::int32_t>(d.animationRange.End()));
  w.Put(static_cast<std::uint64_t>(d.nodes.size()));
  for (const scene::NodeDescription& n : d.nodes) {
    w.Put(n.name);
    w.Put(static_cast<std::int32_t>(n.sourceIndex));
    w.Put(static_cast<std::int32_t>(n.parent));
    w.Put(static_cast<std::uint8_t>(n.kind));
    w.Put(static_cast<std::int32_t>(n.camera));
    PutPoint(w, n.translation);
    w.Put(n.rotation.x), w.Put(n.rotation.y), w.Put(n.rotation.z), w.Put(n.rotation.w);
    PutPoint(w, n.scale);
  }
  w.Put(static_cast<std::uint64_t>(d.cameras.size()));
  for (const scene::CameraDescription& c : d.cameras) {
    w.Put(static_cast<std::int32_t>(c.sourceIndex));
    w.Put(static_cast<std::uint8_t>(c.perspective));
    w.Put(static_cast<std::uint8_t>(c.angleSource));
    w.Put(c.fov), w.Put(c.aspect), w.Put(c.targetDistance);
  }
  w.Put(static_cast<std::uint64_t>(d.tracks.size()));
  for (const scene::Track& t : d.tracks) {
    w.Put(static_cast<std::uint8_t>(t.target));
    w.Put(static_cast<std::int32_t>(t.node));
    w.Put(static_cast<std::int32_t>(t.camera));
    w.Put(static_cast<std::uint8_t>(t.interpolation));
    w.PutAll(t.ticks);
    w.PutAll(t.values);
    w.Put(t.origin);
  }
  w.Put(static_cast<std::uint64_t>(d.meshes.size()));
  for (const scene::MeshGeometry& m : d.meshes) {
    w.Put(static_cast<std::int32_t>(m.node));
    w.PutAll(m.positions);
    w.PutAll(m.indices);
  }
  w.Put(static_cast<std::uint64_t>(d.warnings.size()));
  for (const std::string& s : d.warnings) w.Put(s);
  return std::move(w.bytes);
}

// Each count is bounded before its resize, and each enum byte and index is checked before use. The
// first failure returns an Error and drops the partly built description.
Result<SceneDescription> DecodeOutcome(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  char magic[sizeof kMagic] = {};
  for (char& c : magic) {
    if (!r.Get(c)) return Damaged("it is cut short");
  }
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return Damaged("it does not start as a reply");
  std::uint8_t kind = 0;
  if (!r.Get(kind)) return Damaged("it is cut short");
  if (kind == kError) {
    Error e;
    // An error reply must end right after its context, so trailing bytes count as damage here as
    // well.
    if (!r.Get(e.message) || !r.Get(e.context) || !r.AtEnd()) return Damaged("its error is cut short");
    return e;
  }
  if (kind != kDescription) return Damaged("unknown reply " + std::to_string(kind));

  SceneDescription d;
  std::int32_t frames = 0, seconds = 0, start = 0, end = 0;
  if (!r.Get(frames) || !r.Get(seconds) || !r.Get(start) || !r.Get(end)) return Damaged("it is cut short");
  d.framesPerSecond = scene::FrameRate(frames, seconds);
  if (!scene::IsValidRate(d.framesPerSecond)) return Damaged("frame rate " + d.framesPerSecond.Text());
  d.animationRange = Interval(start, end);
  std::uint64_t count = 0;
  // The smallest node is an empty name's length, three ints, the kind and ten 4-byte numbers: 8 +
  // 12 + 1 + 40 = 61 bytes. With 122 bytes left, a count of 3 is refused before the resize.
  if (!r.Count(count, 8 + 4 * 3 + 1 + 10 * 4)) return Damaged("node count");
  d.nodes.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < d.nodes.size(); ++i) {
    scene::NodeDescription& n = d.nodes[i];
    std::int32_t source = 0, parent = 0, camera = 0;
    std::uint8_t nodeKind = 0;
    if (!r.Get(n.name) || !r.Get(source) || !r.Get(parent) || !r.Get(nodeKind) || !r.Get(camera) ||
        !GetPoint(r, n.translation) || !r.Get(n.rotation.x) || !r.Get(n.rotation.y) || !r.Get(n.rotation.z) ||
        !r.Get(n.rotation.w) || !GetPoint(r, n.scale)) {
      return Damaged("node " + std::to_string(i) + " is cut short");
    }
    // A parent must come before its child, with -1 for none, so node 0 can only have -1 and no
    // cycle can form. The comparison is made in 64-bit signed numbers because -1 would turn huge
    // as unsigned.
    if (parent < -1 || parent >= static_cast<std::int64_t>(i) || nodeKind > static_cast<std::uint8_t>(scene::NodeKind::Camera)) {
      return Damaged("node " + std::to_string(i));
    }
    n.sourceIndex = source;
    n.parent = parent;
    n.kind = static_cast<scene::NodeKind>(nodeKind);
    n.camera = camera;
  }
  if (!r.Count(count, 4 + 1 + 1 + 3 * 4)) return Damaged("camera count");
  d.cameras.resize(static_cast<std::size_t>(count));
  for (scene::CameraDescription& c : d.cameras) {
    std::int32_t source = 0;
    std::uint8_t perspective = 0, angleSource = 0;
    if (!r.Get(source) || !r.Get(perspective) || !r.Get(angleSource) || !r.Get(c.fov) || !r.Get(c.aspect) ||
        !r.Get(c.targetDistance)) {
      return Damaged("a camera is cut short");
    }
    if (angleSource > static_cast<std::uint8_t>(scene::AngleSource::FormatDefault)) return Damaged("a camera's angle source");
    c.angleSource = static_cast<scene::AngleSource>(angleSource);
    c.sourceIndex = source;
    // The flag travels as a byte and is tested against zero, since a bool holding any bit pattern
    // but true or false is undefined.
    c.perspective = perspective != 0;
  }
  // Nodes come before cameras in the reply, so their camera indices can only be checked now. A
  // camera node needs an index in range, any other node exactly -1.
  for (std::size_t i = 0; i < d.nodes.size(); ++i) {
    const scene::NodeDescription& n = d.nodes[i];
    const bool isCamera = n.kind == scene::NodeKind::Camera;
    if (isCamera ? n.camera < 0 || static_cast<std::size_t>(n.camera) >= d.cameras.size() : n.camera != -1) {
      return Damaged("node " + std::to_string(i) + "'s camera");
    }
  }
  // The least track is one with no ticks, no values and an empty origin: 34 bytes, of which 24 are
  // the three lengths.
  if (!r.Count(count, 1 + 4 + 4 + 1 + 8 + 8 + 8)) return Damaged("track count");
  d.tracks.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < d.tracks.size(); ++i) {
    scene::Track& t = d.tracks[i];
    std::uint8_t target = 0, interpolation = 0;
    std::int32_t node = 0, camera = 0;
    if (!r.Get(target) || !r.Get(node) || !r.Get(camera) || !r.Get(interpolation) || !r.GetAll(t.ticks) ||
        !r.GetAll(t.values) || !r.Get(t.origin)) {
      return Damaged("track " + std::to_string(i) + " is cut short");
    }
    if (target > static_cast<std::uint8_t>(scene::TrackTarget::Fov) ||
        interpolation > static_cast<std::uint8_t>(scene::Interpolation::CubicSpline)) {
      return Damaged("track " + std::to_string(i));
    }
    t.target = static_cast<scene::TrackTarget>(target);
    t.interpolation = static_cast<scene::Interpolation>(interpolation);
    t.node = node;
    t.camera = camera;
    const bool onCamera = t.target == scene::TrackTarget::Fov;
    // Only the index that the target uses is checked; the other is carried over as read.
    const bool known = onCamera ? camera >= 0 && static_cast<std::size_t>(camera) < d.cameras.size()
                                : node >= 0 && static_cast<std::size_t>(node) < d.nodes.size();
    // A cubic spline stores three sets of components per key. With three components and 5 ticks it
    // needs 45 values, any other interpolation 15.
    const std::size_t perKey = static_cast<std::size_t>(t.Components()) * (t.interpolation == scene::Interpolation::CubicSpline ? 3 : 1);
    if (!known || t.values.size() != t.ticks.size() * perKey) return Damaged("track " + std::to_string(i));
  }
  if (!r.Count(count, 4 + 8 + 8)) return Damaged("mesh count");
  d.meshes.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < d.meshes.size(); ++i) {
    scene::MeshGeometry& m = d.meshes[i];
    std::int32_t node = 0;
    if (!r.Get(node) || !r.GetAll(m.positions) || !r.GetAll(m.indices)) return Damaged("mesh " + std::to_string(i) + " is cut short");
    m.node = node;
    // Each index must name an existing position and the indices must come in threes. A mesh with
    // no indices passes both tests.
    const bool indexed = std::all_of(m.indices.begin(), m.indices.end(), [&](std::uint32_t k) { return k < m.positions.size(); });
    if (node < 0 || static_cast<std::size_t>(node) >= d.nodes.size() || m.indices.size() % 3 != 0 || !indexed) {
      return Damaged("mesh " + std::to_string(i));
    }
  }
  if (!r.Count(count, 8)) return Damaged("warning count");
  d.warnings.resize(static_cast<std::size_t>(count));
  for (std::string& s : d.warnings) {
    if (!r.Get(s)) return Damaged("a warning is cut short");
  }
  // Leftover bytes mean that the two ends disagree about the layout, even though each field could
  // be read.
  if (!r.AtEnd()) return Damaged("bytes after its end");
  return d;
}

} // namespace assimp
