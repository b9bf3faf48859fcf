#include "formats/assimp/ColladaFacts.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "base/Angles.h"
#include "scene/AnimationChoice.h"

namespace assimp {
namespace {

using base::Error;
using base::Result;
using base::Status;

/// Warnings of one kind beyond this many are counted, not listed: a file of a million stray
/// channels must not make a million lines.
constexpr std::size_t kMaxListedWarnings = 8;

/// Nodes nest at most this deep, each <instance_node> counted as a level: assimp builds the
/// node tree by recursion, which a file of some ten thousand levels takes past its stack. Scenes
/// that people make nest a few dozen deep.
constexpr std::size_t kMaxNodeDepth = 1000;
/// The nodes a file's tree may make, its instances copied: forty nested pairs of
/// <instance_node> in a few kilobytes would make 2^40.
constexpr std::size_t kMaxBuiltNodes = 1'000'000;

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

double Radians(double degrees) { return degrees * base::kRadiansPerDegree; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The whitespace-separated numbers of text, in the C locale. False at the first word that is not
/// a number.
bool ParseNumbers(std::string_view text, std::vector<double>& out) {
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  while (true) {
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) return true;
    double v = 0.0;
    const char* word = p;
    if (*p == '+') ++p;  // from_chars takes no leading '+'
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec == std::errc::result_out_of_range) {
      v = std::strtod(std::string(word, static_cast<std::size_t>(next - word)).c_str(), nullptr);  // inf or 0
    } else if (ec != std::errc()) {
      return false;
    }
    if (next < end && !IsSpace(*next)) return false;
    out.push_back(v);
    p = next;
  }
}

std::optional<double> ParseNumber(std::string_view text) {
  std::vector<double> v;
  if (!ParseNumbers(text, v) || v.size() != 1) return std::nullopt;
  return v.front();
}

/// "#id" as "id"; anything else (an external document) as empty.
std::string_view LocalId(const char* url) {
  const std::string_view u(url);
  return u.starts_with('#') ? u.substr(1) : std::string_view();
}

/// Collects warnings of one kind, listing the first few.
class WarningList {
public:
  explicit WarningList(std::vector<std::string>& into) : out(into) {}
  ~WarningList() {
    if (more > 0) out.push_back("and " + std::to_string(more) + " more like it");
  }
  WarningList(const WarningList&) = delete;
  WarningList& operator=(const WarningList&) = delete;
  void Add(std::string s) {
    if (listed++ < kMaxListedWarnings) out.push_back(std::move(s));
    else ++more;
  }

private:
  std::vector<std::string>& out;
  std::size_t listed = 0, more = 0;
};

// ---- transform elements: a node's local transform is the product of its children, in order ----

using Matrix = std::array<double, 16>;  // row by row; acts on column vectors

constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      m[r * 4 + c] = s;
    }
  }
  return m;
}

enum class ElementKind { Translate, Rotate, Scale, Matrix, LookAt, Skew };

struct ElementShape {
  const char* name;
  ElementKind kind;
  std::size_t size;
};
constexpr ElementShape kElements[] = {
    {"translate", ElementKind::Translate, 3}, {"rotate", ElementKind::Rotate, 4}, {"scale", ElementKind::Scale, 3},
    {"matrix", ElementKind::Matrix, 16},      {"lookat", ElementKind::LookAt, 9}, {"skew", ElementKind::Skew, 7},
};

const ElementShape* ShapeOf(const pugi::xml_node& e) {
  for (const ElementShape& s : kElements) {
    if (std::strcmp(e.name(), s.name) == 0) return &s;
  }
  return nullptr;
}

struct Element {
  const ElementShape* shape = nullptr;
  std::string sid;
  std::vector<double> rest;  ///< shape->size numbers
};

Matrix MatrixOf(ElementKind kind, const double* v) {
  Matrix m = kIdentity;
  switch (kind) {
  case ElementKind::Translate:
    m[3] = v[0], m[7] = v[1], m[11] = v[2];
    break;
  case ElementKind::Scale:
    m[0] = v[0], m[5] = v[1], m[10] = v[2];
    break;
  case ElementKind::Rotate: {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0.0)) break;
    const double x = v[0] / len, y = v[1] / len, z = v[2] / len, a = Radians(v[3]);
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    m = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0,
         t * x * y + s * z, t * y * y + c,     t * y * z - s * x, 0,
         t * x * z - s * y, t * y * z + s * x, t * z * z + c,     0,
         0,                 0,                 0,                 1};
    break;
  }
  case ElementKind::Matrix:
    std::copy(v, v + 16, m.begin());
    break;
  case ElementKind::LookAt: {
    // Eye, interest, up: the camera frame at the eye, looking along -Z at the interest.
    const double f[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(fl > 0.0)) break;
    const double z[3] = {-f[0] / fl, -f[1] / fl, -f[2] / fl};
    double x[3] = {v[7] * z[2] - v[8] * z[1], v[8] * z[0] - v[6] * z[2], v[6] * z[1] - v[7] * z[0]};
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (!(xl > 0.0)) break;
    for (double& c : x) c /= xl;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    m = {x[0], y[0], z[0], v[0], x[1], y[1], z[1], v[1], x[2], y[2], z[2], v[2], 0, 0, 0, 1};
    break;
  }
  case ElementKind::Skew:
    break;  // not applied; ReadNodeElements says so
  }
  return m;
}

// ---- the document's index: nodes by id and the name assimp gives them, cameras, sources ----

struct NodeEntry {
  pugi::xml_node node;
  std::string assimpName;
};

/// A key list as read for one channel, before it is merged into its node's or camera's.
struct ChannelKeys {
  std::string label;              ///< "animation 'FlyCam', channel 'FlyCam/transform'"
  std::string topLabel;           ///< "animation 'FlyCam'"
  std::vector<double> times;
  std::vector<double> values;     ///< width per key
  std::size_t width = 1;
  ColladaInterpolation interpolation = ColladaInterpolation::Linear;
};

class FactsReader {
public:
  FactsReader(const pugi::xml_document& d, ColladaFacts& f) : doc(d), facts(f) {}

  Status ReadUnit() {
    const pugi::xml_attribute meter = doc.child("COLLADA").child("asset").child("unit").attribute("meter");
    if (!meter) return {};
    const auto value = ParseNumber(meter.value());
    if (!value || !std::isfinite(*value) || *value <= 0.0) {
      return Error{"its unit <unit meter=\"" + std::string(meter.value()) +
                   "\"> is not a length: a unit must be a number of metres above 0"};
    }
    facts.metre = *value;
    return {};
  }

  void IndexDocument() {
    const pugi::xml_node root = doc.child("COLLADA");
    for (pugi::xml_node camera : root.child("library_cameras").children("camera")) {
      if (const char* id = camera.attribute("id").value(); *id) cameras.emplace(id, camera);
    }
    for (pugi::xml_node library : root.children("library_animations")) IndexSources(library);
    const pugi::xml_node visual = VisualScene();
    // assimp names nodes in this order, depth first; a node that instances another node's tree
    // makes its counter differ from this walk, so automatic names are then not matched.
    bool instancesNodes = false;
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node n : visual.children("node")) stack.push_back(n);
    std::reverse(stack.begin(), stack.end());
    std::vector<std::pair<pugi::xml_node, std::string>> ordered;
    int counter = 0;
    while (!stack.empty()) {
      const pugi::xml_node n = stack.back();
      stack.pop_back();
      std::string name = n.attribute("id").value();
      if (name.empty()) name = n.attribute("sid").value();
      if (name.empty()) name = "$ColladaAutoName$_" + std::to_string(counter++);
      if (n.child("instance_node")) instancesNodes = true;
      ordered.emplace_back(n, name);
      const std::size_t at = stack.size();
      for (pugi::xml_node c : n.children("node")) stack.push_back(c);
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
    }
    for (auto& [n, name] : ordered) {
      const bool automatic = name.starts_with("$ColladaAutoName$_");
      if (const char* id = n.attribute("id").value(); *id) nodes.emplace(id, NodeEntry{n, name});
      if (automatic && instancesNodes) continue;
      for (pugi::xml_node instance : n.children("instance_camera")) {
        const std::string_view id = LocalId(instance.attribute("url").value());
        const auto camera = cameras.find(std::string(id));
        if (camera == cameras.end()) continue;
        facts.cameras.push_back(ColladaCamera{name, std::string(id), LensOf(camera->second)});
        cameraNodes.emplace_back(n.attribute("id").value(), std::string(id));
      }
    }
  }

  /// The visual scene assimp builds: the one <scene> instances, else the first.
  pugi::xml_node VisualScene() const {
    const pugi::xml_node root = doc.child("COLLADA");
    const pugi::xml_node scenes = root.child("library_visual_scenes");
    const std::string_view wanted = LocalId(root.child("scene").child("instance_visual_scene").attribute("url").value());
    pugi::xml_node visual = scenes.child("visual_scene");
    for (pugi::xml_node v : scenes.children("visual_scene")) {
      if (v.attribute("id").value() == wanted) visual = v;
    }
    return visual;
  }

  /// The node tree assimp will build, walked as it walks it (each <instance_node> a copy of the
  /// node it names, one level down) without recursion: refused where assimp's recursive build
  /// would overflow its stack (nodes nested too deep, a node that instances itself) or make more
  /// nodes than any scene needs.
  Status CheckNodeTree() const {
    std::map<std::string, pugi::xml_node, std::less<>> byId;
    const pugi::xml_node root = doc.child("COLLADA");
    for (pugi::xml_node library : root.children()) {
      if (std::strcmp(library.name(), "library_nodes") != 0 && std::strcmp(library.name(), "library_visual_scenes") != 0) continue;
      for (const pugi::xpath_node& found : library.select_nodes(".//node")) {
        if (const char* id = found.node().attribute("id").value(); *id) byId.emplace(id, found.node());
      }
    }
    struct Step {
      pugi::xml_node node;
      std::size_t depth = 0;
      const char* instanced = nullptr;  ///< the id this step instances (a null node: leaves it)
    };
    std::vector<Step> stack;
    for (pugi::xml_node n : VisualScene().children("node")) stack.push_back({n, 1});
    std::set<std::string_view> onPath;  ///< the ids instanced above the current node
    std::size_t built = 0;
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      if (!step.node) {
        onPath.erase(step.instanced);
        continue;
      }
      const std::string_view name = *step.node.attribute("id").value() ? step.node.attribute("id").value()
                                                                       : step.node.attribute("name").value();
      if (step.depth > kMaxNodeDepth) {
        return Error{"its nodes nest more than " + std::to_string(kMaxNodeDepth) + " deep (node " + Quoted(name) +
                     "), deeper than the tool reads"};
      }
      if (++built > kMaxBuiltNodes) {
        return Error{"its <instance_node> elements make more than " + std::to_string(kMaxBuiltNodes) +
                     " nodes, more than the tool reads"};
      }
      if (step.instanced) {
        if (!onPath.insert(step.instanced).second) {
          return Error{"node " + Quoted(step.instanced) + " instances itself through <instance_node>: its tree has no end"};
        }
        stack.push_back({pugi::xml_node(), 0, step.instanced});
      }
      for (pugi::xml_node c : step.node.children("node")) stack.push_back({c, step.depth + 1});
      for (pugi::xml_node instance : step.node.children("instance_node")) {
        const auto target = byId.find(LocalId(instance.attribute("url").value()));
        if (target != byId.end()) stack.push_back({target->second, step.depth + 1, target->first.c_str()});
      }
    }
    return {};
  }

  /// Every count assimp sizes an array by, against the text it counts: a value takes at least one
  /// character and a separator, so a count beyond half the text's length (plus one) is a lie that
  /// would have assimp reserve gigabytes for a file of a few bytes. The bound is loose; assimp
  /// checks the exact count as it reads.
  Status CheckCounts() const {
    for (const pugi::xpath_node& found :
         doc.select_nodes("//float_array | //int_array | //Name_array | //IDREF_array | //SIDREF_array | //bool_array | "
                          "//token_array | //triangles | //lines | //polylist")) {
      const pugi::xml_node e = found.node();
      const std::string_view name = e.name();
      // The element whose text is counted, and how many of its values each counted item takes.
      const pugi::xml_node text = name.ends_with("_array") ? e : e.child(name == "polylist" ? "vcount" : "p");
      const unsigned long long each = name == "triangles" ? 3 : name == "lines" ? 2 : 1;
      const std::size_t length = std::strlen(text.child_value());
      const unsigned long long count = e.attribute("count").as_ullong(0);
      if (count > (length + 1) / 2 / each) {
        const char* id = *e.attribute("id").value() ? e.attribute("id").value() : e.parent().parent().attribute("id").value();
        return Error{std::string("its <") + name.data() + ">" + (*id ? " in " + Quoted(id) : std::string()) + " says count=\"" +
                     std::to_string(count) + "\", more than the " + std::to_string(length) + " characters of " +
                     (text == e ? std::string("its text") : "its <" + std::string(text.name()) + ">") + " can hold"};
      }
    }
    return {};
  }

  Status ReadAnimations(std::span<const std::string> animations) {
    std::vector<pugi::xml_node> tops;
    for (pugi::xml_node library : doc.child("COLLADA").children("library_animations")) {
      for (pugi::xml_node a : library.children("animation")) tops.push_back(a);
    }
    std::vector<std::size_t> chosen;
    if (animations.empty()) {
      for (std::size_t i = 0; i < tops.size(); ++i) chosen.push_back(i);
    } else {
      auto named = scene::NamedAnimations(Infos(tops), animations);
      if (!named) return named.error();
      chosen = std::move(*named);
    }
    WarningList skipped(facts.warnings);
    for (std::size_t i : chosen) {
      const std::string top = TopLabel(tops[i], i);
      std::vector<pugi::xml_node> stack{tops[i]};
      while (!stack.empty()) {
        const pugi::xml_node a = stack.back();
        stack.pop_back();
        for (pugi::xml_node channel : a.children("channel")) {
          if (Status st = ReadChannel(channel, top, tops, skipped); !st) return st;
        }
        for (pugi::xml_node inner : a.children("animation")) stack.push_back(inner);
      }
    }
    return MergeChannels();
  }

private:
  void IndexSources(pugi::xml_node library) {
    std::vector<pugi::xml_node> stack{library};
    while (!stack.empty()) {
      const pugi::xml_node a = stack.back();
      stack.pop_back();
      for (pugi::xml_node s : a.children("source")) {
        if (const char* id = s.attribute("id").value(); *id) sources.emplace(id, s);
      }
      for (pugi::xml_node s : a.children("sampler")) {
        if (const char* id = s.attribute("id").value(); *id) samplers.emplace(id, s);
      }
      for (pugi::xml_node inner : a.children("animation")) stack.push_back(inner);
    }
  }

  static std::string TopLabel(pugi::xml_node a, std::size_t index) {
    const char* name = *a.attribute("name").value() ? a.attribute("name").value() : a.attribute("id").value();
    return *name ? "animation " + Quoted(name) : "animation " + std::to_string(index);
  }

  /// The top animations as the shared choice sees them: by name, else by id, and by id too.
  static std::vector<scene::AnimationInfo> Infos(const std::vector<pugi::xml_node>& tops) {
    std::vector<scene::AnimationInfo> infos(tops.size());
    for (std::size_t i = 0; i < tops.size(); ++i) {
      const char* name = tops[i].attribute("name").value();
      infos[i].otherName = tops[i].attribute("id").value();
      infos[i].name = *name ? name : infos[i].otherName;
    }
    return infos;
  }

  static std::string TopList(const std::vector<pugi::xml_node>& tops) { return scene::AnimationList(Infos(tops)); }

  scene::LensStatement LensOf(pugi::xml_node camera) {
    scene::LensStatement lens;
    const pugi::xml_node common = camera.child("optics").child("technique_common");
    const std::string label = "camera " + Quoted(camera.attribute("id").value());
    const auto number = [&](pugi::xml_node view, const char* what) -> std::optional<double> {
      const pugi::xml_node e = view.child(what);
      if (!e) return std::nullopt;
      const auto v = ParseNumber(e.child_value());
      if (!v) facts.warnings.push_back(label + ": its " + what + " " + Quoted(e.child_value()) + " is not a number; it is not read");
      return v;
    };
    if (const pugi::xml_node ortho = common.child("orthographic")) {
      lens.projection = scene::Projection::Orthographic;
      // xmag and ymag are half the view's width and height.
      if (auto x = number(ortho, "xmag")) lens.orthoWidth = 2.0 * *x;
      if (auto y = number(ortho, "ymag")) lens.orthoHeight = 2.0 * *y;
      lens.aspect = number(ortho, "aspect_ratio");
    } else {
      const pugi::xml_node view = common.child("perspective");
      if (auto x = number(view, "xfov")) lens.horizontalFov = Radians(*x);
      if (auto y = number(view, "yfov")) lens.verticalFov = Radians(*y);
      lens.aspect = number(view, "aspect_ratio");
    }
    return lens;
  }

  /// The node's transform elements with their rest values.
  std::vector<Element>& ElementsOf(const std::string& nodeId, pugi::xml_node node) {
    auto [it, fresh] = elements.try_emplace(nodeId);
    if (!fresh) return it->second;
    for (pugi::xml_node e : node.children()) {
      const ElementShape* shape = ShapeOf(e);
      if (!shape) continue;
      Element element{shape, e.attribute("sid").value(), {}};
      if (!ParseNumbers(e.child_value(), element.rest) || element.rest.size() != shape->size) element.rest.assign(shape->size, 0.0);
      it->second.push_back(std::move(element));
    }
    return it->second;
  }

  /// The source's values: its accessor's count keys of width values each, stride apart.
  Status Values(const std::string& label, const char* url, std::size_t width, std::vector<double>& out,
                std::vector<std::string>* names = nullptr) {
    const auto s = sources.find(std::string(LocalId(url)));
    if (s == sources.end()) return Error{label + ": its source " + Quoted(url) + " is not in the file"};
    const pugi::xml_node source = s->second;
    std::vector<double> array;
    std::vector<std::string> words;
    if (names) {
      const pugi::xml_node nameArray = source.child("Name_array");
      std::string_view text = nameArray.child_value();
      while (!text.empty()) {
        const std::size_t begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", begin), text.size());
        words.emplace_back(text.substr(begin, end - begin));
        text.remove_prefix(end);
      }
    } else if (!ParseNumbers(source.child("float_array").child_value(), array)) {
      return Error{label + ": source " + Quoted(url) + " holds a value that is not a number"};
    }
    const std::size_t size = names ? words.size() : array.size();
    const pugi::xml_node accessor = source.child("technique_common").child("accessor");
    std::size_t count = size / width, stride = width, offset = 0;
    if (accessor) {
      count = accessor.attribute("count").as_ullong(0);
      stride = accessor.attribute("stride").as_ullong(1);
      offset = accessor.attribute("offset").as_ullong(0);
    }
    if (stride < width || offset > size || (count > 0 && (count - 1 > (size - offset) / stride ||
                                                          offset + (count - 1) * stride + width > size))) {
      return Error{label + ": source " + Quoted(url) + " holds " + std::to_string(size) + " values, not " +
                   std::to_string(count) + " keys of " + std::to_string(width) + (stride != width ? " (stride " + std::to_string(stride) + ")" : "")};
    }
    if (names) {
      names->clear();
      for (std::size_t k = 0; k < count; ++k) names->push_back(std::move(words[offset + k * stride]));
      return {};
    }
    out.resize(count * width);
    for (std::size_t k = 0; k < count; ++k) {
      std::copy_n(array.begin() + static_cast<std::ptrdiff_t>(offset + k * stride), width,
                  out.begin() + static_cast<std::ptrdiff_t>(k * width));
    }
    return {};
  }

  /// What a channel's target names: an element of a node's transform (and which of its values),
  /// or a camera's xfov or yfov. Nothing for any other target.
  struct Target {
    std::string nodeId;          ///< a node's transform
    std::size_t element = 0, first = 0, width = 0;
    std::string cameraId;        ///< a camera's angle
    bool vertical = false;
  };

  std::optional<Target> Resolve(std::string_view target) {
    const std::size_t slash = target.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string id(target.substr(0, slash));
    std::string_view path = target.substr(slash + 1);
    std::string_view member;
    if (const std::size_t cut = path.find_first_of(".("); cut != std::string_view::npos) {
      member = path.substr(cut);
      path = path.substr(0, cut);
    }
    if (const auto camera = cameras.find(id); camera != cameras.end() || BlenderLensTarget(id)) {
      const std::string cameraId = camera != cameras.end() ? id : *BlenderLensTarget(id);
      if (!member.empty()) return std::nullopt;
      const pugi::xml_node view = cameras.at(cameraId).child("optics").child("technique_common").child("perspective");
      for (const char* what : {"xfov", "yfov"}) {
        if (path == view.child(what).attribute("sid").value() || (path == what && view.child(what))) {
          Target t;
          t.cameraId = cameraId;
          t.vertical = what[0] == 'y';
          return t;
        }
      }
      return std::nullopt;
    }
    const auto node = nodes.find(id);
    if (node == nodes.end() || path.find('/') != std::string_view::npos) return std::nullopt;
    const std::vector<Element>& list = ElementsOf(id, node->second.node);
    for (std::size_t e = 0; e < list.size(); ++e) {
      if (list[e].sid.empty() || list[e].sid != path) continue;
      Target t;
      t.nodeId = id;
      t.element = e;
      t.width = list[e].shape->size;
      if (member.empty()) return t;
      static const std::pair<std::string_view, std::size_t> kMembers[] = {
          {".X", 0}, {".Y", 1}, {".Z", 2}, {".ANGLE", 3}, {"(0)", 0}, {"(1)", 1}, {"(2)", 2}, {"(3)", 3}};
      for (const auto& [text, index] : kMembers) {
        if (member == text && index < t.width && (text != ".ANGLE" || list[e].shape->kind == ElementKind::Rotate)) {
          t.first = index;
          t.width = 1;
          return t;
        }
      }
      return std::nullopt;
    }
    return std::nullopt;
  }

  /// Blender 3.4's exporter addresses a camera's lens animation as "<node id>-<camera id>/xfov",
  /// an id no element has: taken as the camera that node instances.
  std::optional<std::string> BlenderLensTarget(const std::string& id) const {
    for (const auto& [node, camera] : cameraNodes) {
      if (!node.empty() && id.size() == node.size() + 1 + camera.size() && id.starts_with(node) &&
          id[node.size()] == '-' && id.ends_with(camera)) {
        return camera;
      }
    }
    return std::nullopt;
  }

  Status ReadChannel(pugi::xml_node channel, const std::string& top, const std::vector<pugi::xml_node>& tops,
                     WarningList& skipped) {
    const std::string targetText = channel.attribute("target").value();
    const std::optional<Target> target = Resolve(targetText);
    if (!target) {
      skipped.Add(top + ", channel " + Quoted(targetText) + ": the tool applies a node's transform elements (or their X, Y, Z or ANGLE) and a camera's xfov "
                  "and yfov, not this target; it is not applied");
      return {};
    }
    const std::string label = top + ", " +
                              (target->cameraId.empty() ? "node " + Quoted(nodes.at(target->nodeId).assimpName)
                                                        : "camera " + Quoted(target->cameraId)) +
                              ", channel " + Quoted(targetText);
    const auto sampler = samplers.find(std::string(LocalId(channel.attribute("source").value())));
    if (sampler == samplers.end()) return Error{label + ": its sampler " + Quoted(channel.attribute("source").value()) + " is not in the file"};
    ChannelKeys keys;
    keys.label = label;
    keys.topLabel = top;
    keys.width = target->width ? target->width : 1;
    const char* input = nullptr;
    const char* output = nullptr;
    const char* interpolation = nullptr;
    for (pugi::xml_node in : sampler->second.children("input")) {
      const std::string_view semantic = in.attribute("semantic").value();
      if (semantic == "INPUT") input = in.attribute("source").value();
      if (semantic == "OUTPUT") output = in.attribute("source").value();
      if (semantic == "INTERPOLATION") interpolation = in.attribute("source").value();
    }
    if (!input || !output) return Error{label + ": its sampler has no " + (input ? "OUTPUT" : "INPUT") + " source"};
    if (Status st = Values(label, input, 1, keys.times); !st) return st;
    if (Status st = Values(label, output, keys.width, keys.values); !st) return st;
    if (keys.values.size() != keys.times.size() * keys.width) {
      return Error{label + ": it has " + std::to_string(keys.times.size()) + " key times and " +
                   std::to_string(keys.values.size() / keys.width) + " values"};
    }
    for (std::size_t k = 0; k < keys.times.size(); ++k) {
      if (!std::isfinite(keys.times[k])) return Error{label + ": key " + std::to_string(k) + " has no finite time"};
      if (k > 0 && !(keys.times[k] > keys.times[k - 1])) {
        return Error{label + ": key " + std::to_string(k) + " at " + Number(keys.times[k]) + " s does not come after key " +
                     std::to_string(k - 1) + " at " + Number(keys.times[k - 1]) +
                     " s: key times must increase"};
      }
    }
    for (std::size_t k = 0; k < keys.values.size(); ++k) {
      if (!std::isfinite(keys.values[k])) return Error{label + ": key " + std::to_string(k / keys.width) + " holds a value that is not finite"};
      if (!target->cameraId.empty() && !(keys.values[k] > 0.0 && keys.values[k] < 180.0)) {
        return Error{label + ": key " + std::to_string(k) + " gives an angle of " + Number(keys.values[k]) +
                     " degrees; an angle of view is between 0 and 180 degrees"};
      }
    }
    if (interpolation) {
      std::vector<std::string> names;
      std::vector<double> unused;
      if (Status st = Values(label, interpolation, 1, unused, &names); !st) return st;
      const bool allStep = !names.empty() && std::all_of(names.begin(), names.end(), [](const std::string& n) { return n == "STEP"; });
      const bool allLinear = std::all_of(names.begin(), names.end(), [](const std::string& n) { return n == "LINEAR"; });
      if (allStep) keys.interpolation = ColladaInterpolation::Step;
      if (!allStep && !allLinear) {
        skipped.Add(label + ": its keys are joined by curves (" + FirstOther(names) +
                    "), which are taken as straight lines between the keys");
      }
    }
    if (keys.times.empty()) return {};

    if (!target->cameraId.empty()) {
      const std::string key = target->cameraId + (target->vertical ? "/yfov" : "/xfov");
      if (const auto [it, fresh] = fovOwner.emplace(key, top); !fresh) return Twice(it->second, top, targetText, tops);
      ColladaFovAnimation fov;
      fov.cameraId = target->cameraId;
      fov.vertical = target->vertical;
      fov.label = label;
      fov.interpolation = keys.interpolation;
      fov.times = std::move(keys.times);
      fov.degrees = std::move(keys.values);
      facts.fovs.push_back(std::move(fov));
      return {};
    }
    NodeChannels& node = nodeChannels[target->nodeId];
    for (std::size_t i = target->first; i < target->first + target->width; ++i) {
      const auto [it, fresh] = node.owner.emplace(std::make_pair(target->element, i), top);
      if (!fresh) return Twice(it->second, top, targetText, tops);
    }
    node.channels.emplace_back(*target, std::move(keys));
    return {};
  }

  static std::string FirstOther(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      if (n != "LINEAR" && n != "STEP") return n;
    }
    return "LINEAR and STEP";
  }

  static Error Twice(const std::string& first, const std::string& second, const std::string& target,
                     const std::vector<pugi::xml_node>& tops) {
    const std::string who = first == second ? first + " animates " + Quoted(target) + " twice"
                                            : first + " and " + second + " both animate " + Quoted(target);
    return Error{who + "; choose one animation with --animation (the file has " + TopList(tops) + ")"};
  }

  /// Every animated node's channels as one list of local transforms at the union of their times.
  Status MergeChannels() {
    for (auto& [nodeId, node] : nodeChannels) {
      const NodeEntry& entry = nodes.at(nodeId);
      const std::vector<Element>& list = elements.at(nodeId);
      ColladaNodeAnimation out;
      out.node = entry.assimpName;
      out.label = node.channels.front().second.topLabel;
      bool allStep = true, anyStep = false;
      std::vector<double> times;
      for (const auto& [target, keys] : node.channels) {
        times.insert(times.end(), keys.times.begin(), keys.times.end());
        allStep = allStep && keys.interpolation == ColladaInterpolation::Step;
        anyStep = anyStep || keys.interpolation == ColladaInterpolation::Step;
      }
      if (node.channels.size() > 1) {
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
      }
      if (allStep) out.interpolation = ColladaInterpolation::Step;
      if (anyStep && !allStep) {
        facts.warnings.push_back(out.label + ", node " + Quoted(out.node) +
                                 ": some of its channels step and some are linear; all are taken as linear");
      }
      for (const Element& e : list) {
        if (e.shape->kind == ElementKind::Skew) {
          facts.warnings.push_back("node " + Quoted(out.node) + ": its <skew> is left out of its animation");
          break;
        }
      }
      std::vector<std::size_t> at(node.channels.size(), 0);
      std::vector<Element> now = list;
      out.matrices.reserve(times.size());
      for (const double t : times) {
        for (std::size_t c = 0; c < node.channels.size(); ++c) {
          const auto& [target, keys] = node.channels[c];
          std::size_t& k = at[c];
          while (k + 1 < keys.times.size() && keys.times[k + 1] <= t) ++k;
          double* into = now[target.element].rest.data() + target.first;
          const double* v0 = keys.values.data() + k * keys.width;
          const bool between = k + 1 < keys.times.size() && t > keys.times[k] &&
                               keys.interpolation == ColladaInterpolation::Linear;
          const double u = between ? (t - keys.times[k]) / (keys.times[k + 1] - keys.times[k]) : 0.0;
          for (std::size_t i = 0; i < keys.width; ++i) into[i] = between ? v0[i] + u * (v0[keys.width + i] - v0[i]) : v0[i];
        }
        Matrix m = kIdentity;
        for (const Element& e : now) m = Multiply(m, MatrixOf(e.shape->kind, e.rest.data()));
        std::array<float, 16> f{};
        for (std::size_t i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
        out.matrices.push_back(f);
      }
      out.times = std::move(times);
      facts.nodes.push_back(std::move(out));
    }
    return {};
  }

  struct NodeChannels {
    std::vector<std::pair<Target, ChannelKeys>> channels;
    std::map<std::pair<std::size_t, std::size_t>, std::string> owner;  ///< (element, value) -> animation label
  };

  const pugi::xml_document& doc;
  ColladaFacts& facts;
  std::map<std::string, pugi::xml_node> cameras, sources, samplers;
  std::map<std::string, NodeEntry> nodes;                         ///< by id
  std::vector<std::pair<std::string, std::string>> cameraNodes;   ///< node id, camera id
  std::map<std::string, std::vector<Element>> elements;           ///< by node id
  std::map<std::string, NodeChannels> nodeChannels;               ///< by node id
  std::map<std::string, std::string> fovOwner;                    ///< "camera/xfov" -> animation label
};

/// Whether the cut file is the document without its animations: well-formed, with as many
/// elements below <COLLADA> as the file and empty <library_animations>. A tag in a comment or a
/// CDATA section (an old "</library_animations>" note inside the library) makes the text cut
/// in the wrong place, which this finds.
bool IsTheFileWithoutAnimations(const std::vector<std::uint8_t>& cut, const pugi::xml_document& file) {
  pugi::xml_document doc;
  if (!doc.load_buffer(cut.data(), cut.size(), pugi::parse_default, pugi::encoding_auto)) return false;
  const auto count = [](pugi::xml_node root) {
    return static_cast<std::size_t>(std::distance(root.children().begin(), root.children().end()));
  };
  if (count(doc.child("COLLADA")) != count(file.child("COLLADA"))) return false;
  for (pugi::xml_node l : doc.child("COLLADA").children("library_animations")) {
    if (l.first_child()) return false;
  }
  return true;
}

/// The document without its animations as pugixml writes it: slower than cutting the text, and
/// right whatever the text holds. assimp must never see the animations: its own reading of them
/// is slow and, on some channels, aborts.
std::vector<std::uint8_t> WrittenWithoutAnimations(pugi::xml_document& doc) {
  for (pugi::xml_node l : doc.child("COLLADA").children("library_animations")) {
    while (l.first_child()) l.remove_child(l.first_child());
  }
  struct Writer : pugi::xml_writer {
    std::vector<std::uint8_t> bytes;
    void write(const void* data, std::size_t size) override {
      const auto* p = static_cast<const std::uint8_t*>(data);
      bytes.insert(bytes.end(), p, p + size);
    }
  } writer;
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.bytes);
}

/// The file without the content of its <library_animations> elements, when every one of them can
/// be cut by its text (its tags are not inside a comment or CDATA section, which the count of
/// elements pugixml found guards against).
std::vector<std::uint8_t> WithoutAnimations(std::string_view text, std::size_t libraries) {
  constexpr std::string_view open = "<library_animations", close = "</library_animations>";
  std::vector<std::uint8_t> out;
  std::size_t from = 0, cuts = 0;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after >= text.size() || !(IsSpace(text[after]) || text[after] == '>' || text[after] == '/')) continue;
    const std::size_t tagEnd = text.find('>', after);
    if (tagEnd == std::string_view::npos) return {};
    if (text[tagEnd - 1] == '/') { ++cuts; continue; }  // already empty
    const std::size_t end = text.find(close, tagEnd);
    if (end == std::string_view::npos) return {};
    ranges.emplace_back(tagEnd + 1, end);
    ++cuts;
    at = end;
  }
  if (cuts != libraries || ranges.empty()) return {};
  out.reserve(text.size());
  for (const auto& [begin, end] : ranges) {
    out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(begin));
    from = end;
  }
  out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(from), text.end());
  return out;
}

} // namespace

Result<ColladaFacts> ReadColladaFacts(std::span<const std::uint8_t> file, std::span<const std::string> animations) {
  pugi::xml_document doc;
  // parse_default: no DOCTYPE, so no entity it would declare; pugixml opens no external entity.
  const pugi::xml_parse_result parsed = doc.load_buffer(file.data(), file.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    return Error{"it is not well-formed XML: " + std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset)};
  }
  if (!doc.child("COLLADA")) return Error{"it has no <COLLADA> element at its top"};
  ColladaFacts facts;
  FactsReader reader(doc, facts);
  if (Status st = reader.ReadUnit(); !st) return st.error();
  facts.authoringTool = doc.child("COLLADA").child("asset").child("contributor").child_value("authoring_tool");
  if (Status st = reader.CheckNodeTree(); !st) return st.error();
  if (Status st = reader.CheckCounts(); !st) return st.error();
  reader.IndexDocument();
  if (Status st = reader.ReadAnimations(animations); !st) return st.error();
  std::size_t libraries = 0;
  for (pugi::xml_node l = doc.child("COLLADA").child("library_animations"); l; l = l.next_sibling("library_animations")) ++libraries;
  if (libraries > 0) facts.forAssimp = WithoutAnimations({reinterpret_cast<const char*>(file.data()), file.size()}, libraries);
  if (libraries > 0 && (facts.forAssimp.empty() || !IsTheFileWithoutAnimations(facts.forAssimp, doc))) {
    facts.forAssimp = WrittenWithoutAnimations(doc);
  }
  return facts;
}

} // namespace assimp
