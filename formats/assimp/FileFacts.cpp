#include "formats/assimp/FileFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "base/Angles.h"
#include "formats/assimp/FbxRecords.h"

namespace assimp {
namespace {

using fbx::Record;
using fbx::Value;
using base::Error;
using base::Result;
using base::Status;

constexpr double kMillimetresPerInch = 25.4;
/// The width an OrthoZoom of 1 shows, in file units: 30, the default orthographic width of the
/// FBX camera class and of the tools that write it so. Blender's exporter writes its own view
/// width (ortho_scale, in its metres) as OrthoZoom instead, unscaled while it writes lengths in
/// centimetres (x 100, at its default scale): in a file Blender made, a zoom of 1 shows 100 units.
constexpr double kOrthoExtentAtZoomOne = 30.0;
constexpr double kBlenderOrthoExtentAtZoomOne = 100.0;

/// The records the facts come from; geometry, materials and the rest are walked but not held.
bool Keep(std::span<const std::string_view> path) {
  const std::string_view top = path[0];
  if (top == "GlobalSettings" || top == "Definitions" || top == "Connections" || top == "Creator") return true;
  if (top == "FBXHeaderExtension") return path.size() < 2 || path[1] == "Creator";
  if (top != "Objects") return false;
  if (path.size() < 2) return true;
  const std::string_view kind = path[1];
  return kind == "NodeAttribute" || kind == "Model" || kind == "AnimationStack" || kind == "AnimationLayer" ||
         kind == "AnimationCurveNode" || kind == "AnimationCurve";
}

/// The value after a P record's name, type, label and flags: P: "Name", "type", "label", "flags", value.
const Value* PropertyValue(const Record& p) { return p.values.size() > 4 ? &p.values[4] : nullptr; }

/// A Properties70 block as name -> record.
using Properties = std::map<std::string_view, const Record*>;

Properties PropertiesOf(const Record* owner) {
  Properties out;
  if (!owner) return out;
  if (const Record* block = owner->Child("Properties70")) {
    for (const Record& p : block->children) {
      if (p.name == "P" && !p.values.empty() && p.values[0].kind == Value::Text) out[p.values[0].text] = &p;
    }
  }
  return out;
}

std::optional<double> NumberOf(const Properties& properties, std::string_view name) {
  const auto it = properties.find(name);
  if (it == properties.end()) return std::nullopt;
  const Value* v = PropertyValue(*it->second);
  return v ? v->Number() : std::nullopt;
}

/// A property that must be a whole number (a mode, a time in FBX ticks), cut toward zero; empty
/// where the file gives none or a value no 64-bit integer holds.
std::optional<long long> WholeNumberOf(const Properties& properties, std::string_view name) {
  const std::optional<double> v = NumberOf(properties, name);
  if (!v || !(*v > -9.2233720368547758e18 && *v < 9.2233720368547758e18)) return std::nullopt;
  return static_cast<long long>(*v);
}

/// An array's values record: binary FBX holds the array in the record, ASCII in its child "a".
const Value* ArrayIn(const Record* r) {
  if (!r) return nullptr;
  if (!r->values.empty() && r->values[0].kind == Value::Array) return &r->values[0];
  if (const Record* a = r->Child("a"); a && !a->values.empty() && a->values[0].kind == Value::Array) return &a->values[0];
  return nullptr;
}

/// The file's rate for GlobalSettings' TimeMode; nothing for the default mode (0) and for a mode
/// this table does not know, with the reason in note.
std::optional<scene::FrameRate> RateOfTimeMode(long long mode, std::optional<double> custom, std::string& note) {
  switch (mode) {
    case 0: return std::nullopt;
    case 1: return scene::FrameRate(120);
    case 2: return scene::FrameRate(100);
    case 3: return scene::FrameRate(60);
    case 4: return scene::FrameRate(50);
    case 5: return scene::FrameRate(48);
    case 6: case 7: return scene::FrameRate(30);
    case 8: case 9: return scene::FrameRate(30000, 1001);
    case 10: return scene::FrameRate(25);
    case 11: return scene::FrameRate(24);
    case 13: return scene::FrameRate(24000, 1001);
    case 15: return scene::FrameRate(96);
    case 17: return scene::FrameRate(60000, 1001);
    case 18: return scene::FrameRate(120000, 1001);
    case 14: {
      if (!custom || !std::isfinite(*custom) || *custom <= 0.0) {
        note = "TimeMode is custom but CustomFrameRate is not a rate";
        return std::nullopt;
      }
      const double whole = std::round(*custom);
      if (std::fabs(*custom - whole) < 1e-6 && whole <= base::kTicksPerSecond) return scene::FrameRate(static_cast<int>(whole));
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", *custom);
      if (auto rate = scene::ParseFrameRate(text)) return rate;
      note = std::string("CustomFrameRate ") + text + " is not a rate the host keeps";
      return std::nullopt;
    }
    default:
      note = "TimeMode " + std::to_string(mode) + " is " + (mode == 12 || mode == 16 ? "a rate the host does not keep" : "not a known mode");
      return std::nullopt;
  }
}

/// A camera's lens from its attribute's properties over the file's template over the format's
/// defaults (those of the FBX camera class: a 34.89 mm lens on a 0.816 x 0.612 in film, fitted
/// by no gate, a 320 x 200 picture, the vertical angle 25.115 degrees).
struct LensProperties {
  const Properties& own;
  const Properties& templ;
  FbxCamera& camera;
  bool fromTemplate = false;

  /// The property; a property the result depends on (`matters`) and that neither the camera nor
  /// the template states is listed for the warning.
  double Get(std::string_view name, double formatDefault, bool matters = true) {
    if (auto v = NumberOf(own, name)) return *v;
    if (auto v = NumberOf(templ, name)) {
      fromTemplate = fromTemplate || matters;
      return *v;
    }
    if (matters) camera.unstated.emplace_back(name);
    return formatDefault;
  }
};

double Radians(double degrees) { return degrees * base::kRadiansPerDegree; }

/// orthoZoom: the attribute's own CameraOrthoZoom record, which files also write beside (or in
/// place of) the OrthoZoom property.
void ReadLens(const Properties& own, const Properties& templ, std::optional<double> orthoZoom, bool byBlender,
              FbxCamera& camera) {
  scene::LensStatement& lens = camera.lens;
  LensProperties p{own, templ, camera};
  // Writers leave out a perspective projection and an unsqueezed film: no warning for those.
  const bool ortho = p.Get("CameraProjectionType", 0.0, false) == 1.0;
  lens.projection = ortho ? scene::Projection::Orthographic : scene::Projection::Perspective;
  lens.filmSqueeze = p.Get("FilmSqueezeRatio", 1.0, false);
  const double width = p.Get("AspectWidth", 320.0), height = p.Get("AspectHeight", 200.0);
  if (width > 0.0 && height > 0.0) lens.aspect = width / height;
  if (ortho) {
    camera.apertureMode = 3;
  } else {
    // Asked only for a perspective camera: asking marks where the angle came from.
    const double mode = p.Get("ApertureMode", 2.0);
    camera.apertureMode = mode >= 0.0 && mode < 4.0 ? static_cast<int>(mode) : 2;
  }
  // Only the properties that make the angle mark it as the file's default.
  p.fromTemplate = false;
  const bool film = camera.apertureMode == 3;
  if (film) {
    lens.filmWidth = p.Get("FilmWidth", 0.816, !ortho) * kMillimetresPerInch;
    lens.filmHeight = p.Get("FilmHeight", 0.612, !ortho) * kMillimetresPerInch;
    const double fit = p.Get("GateFit", 0.0, !ortho);
    if (fit >= 0 && fit <= 5 && fit == std::floor(fit)) lens.gateFit = static_cast<scene::GateFit>(static_cast<int>(fit));
  }
  if (ortho) {
    const bool stated = NumberOf(own, "OrthoZoom").has_value() || !orthoZoom;
    camera.orthoExtent = (byBlender ? kBlenderOrthoExtentAtZoomOne : kOrthoExtentAtZoomOne) *
                         (stated ? p.Get("OrthoZoom", 1.0) : *orthoZoom);
  } else if (camera.apertureMode == 0) {
    lens.horizontalFov = Radians(p.Get("FieldOfViewX", 40.0));
    lens.verticalFov = Radians(p.Get("FieldOfViewY", 40.0));
  } else if (camera.apertureMode == 1) {
    lens.horizontalFov = Radians(p.Get("FieldOfView", 25.115));
  } else if (camera.apertureMode == 2) {
    lens.verticalFov = Radians(p.Get("FieldOfView", 25.115));
  } else {
    lens.focalLength = p.Get("FocalLength", 34.893);
  }
  lens.anglesFromFileDefault = p.fromTemplate || !camera.unstated.empty();
}

/// Whether the file's Creator (at the top, or in its header) names Blender.
bool MadeByBlender(const fbx::Document& doc) {
  const auto names = [](const Record* r) {
    return r && !r->values.empty() && r->values[0].kind == Value::Text &&
           r->values[0].text.find("Blender") != std::string_view::npos;
  };
  for (const Record& top : doc.top) {
    if (top.name == "Creator" && names(&top)) return true;
    if (top.name == "FBXHeaderExtension" && names(top.Child("Creator"))) return true;
  }
  return false;
}

/// The objects and connections of a file, by id.
class Graph {
 public:
  explicit Graph(const fbx::Document& doc) : binary(doc.binary) {
    for (const Record& top : doc.top) {
      if (top.name == "Objects") objects = &top;
      if (top.name == "Connections") connections = &top;
      if (top.name == "GlobalSettings") settings = &top;
      if (top.name == "Definitions") definitions = &top;
    }
    if (objects) {
      for (const Record& o : objects->children) {
        if (!o.values.empty() && o.values[0].kind == Value::Integer) byId[o.values[0].integer] = &o;
      }
    }
    if (connections) {
      for (const Record& c : connections->children) {
        if (c.name != "C" || c.values.size() < 3 || c.values[1].kind != Value::Integer || c.values[2].kind != Value::Integer) continue;
        Link link{c.values[1].integer, c.values[2].integer, c.values.size() > 3 && c.values[3].kind == Value::Text ? c.values[3].text : std::string_view()};
        byFrom.emplace(link.from, links.size());
        byTo.emplace(link.to, links.size());
        links.push_back(link);
      }
    }
  }

  struct Link {
    long long from, to;
    std::string_view property;
  };

  const Record* Object(long long id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
  std::string Name(const Record& o) const {
    return o.values.size() > 1 && o.values[1].kind == Value::Text ? std::string(fbx::ObjectName(o.values[1].text, binary)) : std::string();
  }
  std::string_view Class(const Record& o) const {
    return o.values.size() > 2 && o.values[2].kind == Value::Text ? o.values[2].text : std::string_view();
  }
  /// The objects of a kind that `from` connects to.
  template <class Visit>
  void To(long long from, std::string_view kind, Visit visit) const {
    for (auto [it, end] = byFrom.equal_range(from); it != end; ++it) {
      const Link& l = links[it->second];
      if (const Record* o = Object(l.to); o && o->name == kind) visit(*o, l);
    }
  }
  template <class Visit>
  void From(long long to, std::string_view kind, Visit visit) const {
    for (auto [it, end] = byTo.equal_range(to); it != end; ++it) {
      const Link& l = links[it->second];
      if (const Record* o = Object(l.from); o && o->name == kind) visit(*o, l);
    }
  }
  static long long Id(const Record& o) { return o.values[0].integer; }

  const bool binary;
  const Record* objects = nullptr;
  const Record* connections = nullptr;
  const Record* settings = nullptr;
  const Record* definitions = nullptr;
  std::map<long long, const Record*> byId;
  std::vector<Link> links;
  std::multimap<long long, std::size_t> byFrom, byTo;  ///< indices into links, in file order per id
};

/// The file's property template for objects of a type (Definitions > ObjectType > PropertyTemplate).
const Record* Template(const Graph& g, std::string_view type, std::string_view templateName) {
  if (!g.definitions) return nullptr;
  for (const Record& t : g.definitions->children) {
    if (t.name != "ObjectType" || t.values.empty() || t.values[0].text != type) continue;
    for (const Record& p : t.children) {
      if (p.name == "PropertyTemplate" && !p.values.empty() && p.values[0].text == templateName) return &p;
    }
  }
  return nullptr;
}

/// What a curve drives, for messages: "node 'Cam', take 'Take', Lcl Translation d|X".
std::string CurveLabel(const Graph& g, const Record& curve) {
  std::string label;
  g.To(Graph::Id(curve), "AnimationCurveNode", [&](const Record& node, const Graph::Link& channel) {
    if (!label.empty()) return;
    g.To(Graph::Id(node), "Model", [&](const Record& model, const Graph::Link& property) {
      if (label.empty()) label = "node '" + g.Name(model) + "', track " + std::string(property.property) + " " + std::string(channel.property);
    });
    g.To(Graph::Id(node), "NodeAttribute", [&](const Record& attribute, const Graph::Link& property) {
      g.To(Graph::Id(attribute), "Model", [&](const Record& model, const Graph::Link&) {
        if (label.empty()) label = "camera '" + g.Name(model) + "', track " + std::string(property.property);
      });
    });
  });
  return label.empty() ? "animation curve '" + g.Name(curve) + "'" : label;
}

/// A curve's keys, checked: times never run backwards, one value per time. Into times and values
/// when they are given; without them the keys are checked where they lie.
Status ReadCurve(const Graph& g, const Record& curve, std::vector<long long>* times, std::vector<double>* values) {
  const Value* keyTime = ArrayIn(curve.Child("KeyTime"));
  const Value* keyValue = ArrayIn(curve.Child("KeyValueFloat"));
  if (!keyTime || !keyValue) return {};
  std::optional<fbx::Decrease> fall;
  std::size_t timeCount = 0, valueCount = 0;
  if (times || values) {
    auto t = fbx::Integers(*keyTime);
    if (!t) return Error{CurveLabel(g, curve) + ": its key times: " + t.error().message};
    auto v = fbx::Numbers(*keyValue);
    if (!v) return Error{CurveLabel(g, curve) + ": its key values: " + v.error().message};
    for (std::size_t k = 1; k < t->size() && !fall; ++k) {
      if ((*t)[k] < (*t)[k - 1]) fall = fbx::Decrease{k, (*t)[k - 1], (*t)[k]};
    }
    timeCount = t->size();
    valueCount = v->size();
    if (times) *times = std::move(*t);
    if (values) *values = std::move(*v);
  } else {
    auto t = fbx::FirstDecrease(*keyTime);
    if (!t) return Error{CurveLabel(g, curve) + ": its key times: " + t.error().message};
    if (Status v = fbx::CheckNumbers(*keyValue); !v) return Error{CurveLabel(g, curve) + ": its key values: " + v.error().message};
    fall = *t;
    // A sound array holds its count (an ASCII one is damaged otherwise).
    timeCount = static_cast<std::size_t>(keyTime->count);
    valueCount = static_cast<std::size_t>(keyValue->count);
  }
  if (fall) {
    return Error{CurveLabel(g, curve) + ": key " + std::to_string(fall->index) + " at " + std::to_string(fall->at / kFbxTimePerSecond) +
                 " s comes before key " + std::to_string(fall->index - 1) + " at " + std::to_string(fall->before / kFbxTimePerSecond) +
                 " s: the key times run backwards"};
  }
  if (timeCount != valueCount) {
    return Error{CurveLabel(g, curve) + ": " + std::to_string(timeCount) + " key times but " + std::to_string(valueCount) +
                 " key values"};
  }
  return {};
}

bool IsLensProperty(std::string_view p) {
  return p == "FocalLength" || p == "FieldOfView" || p == "FieldOfViewX" || p == "FieldOfViewY";
}

Result<FbxFacts> Facts(const fbx::Document& doc) {
  const Graph g(doc);
  FbxFacts facts;

  // Every curve's keys are checked, whatever they drive: assimp drops a curve it cannot use and
  // the node would stand still without a word.
  if (g.objects) {
    for (const Record& o : g.objects->children) {
      if (o.name != "AnimationCurve" || o.values.empty() || o.values[0].kind != Value::Integer) continue;
      if (Status st = ReadCurve(g, o, nullptr, nullptr); !st) return st.error();
    }
  }
  if (!doc.damage.empty()) return Error{doc.damage};

  const Properties settings = PropertiesOf(g.settings);
  if (auto mode = WholeNumberOf(settings, "TimeMode")) {
    facts.rate = RateOfTimeMode(*mode, NumberOf(settings, "CustomFrameRate"), facts.rateNote);
  }
  if (auto v = WholeNumberOf(settings, "TimeSpanStart")) facts.spanStart = *v;
  if (auto v = WholeNumberOf(settings, "TimeSpanStop")) facts.spanStop = *v;

  if (!g.objects) return facts;
  for (const Record& o : g.objects->children) {
    if (o.values.empty() || o.values[0].kind != Value::Integer) continue;
    if (o.name == "Model") {
      std::string parent;
      g.To(Graph::Id(o), "Model", [&](const Record& p, const Graph::Link&) { parent = g.Name(p); });
      facts.parents.emplace_back(g.Name(o), parent);
    }
  }

  const Properties cameraTemplate = PropertiesOf(Template(g, "NodeAttribute", "FbxCamera"));
  const bool byBlender = MadeByBlender(doc);
  for (const Record& o : g.objects->children) {
    if (o.name != "NodeAttribute" || o.values.empty() || o.values[0].kind != Value::Integer || g.Class(o) != "Camera") continue;
    g.To(Graph::Id(o), "Model", [&](const Record& model, const Graph::Link&) {
      FbxCamera camera;
      camera.node = g.Name(model);
      std::optional<double> orthoZoom;
      if (const Record* zoom = o.Child("CameraOrthoZoom"); zoom && !zoom->values.empty()) orthoZoom = zoom->values[0].Number();
      ReadLens(PropertiesOf(&o), cameraTemplate, orthoZoom, byBlender, camera);
      facts.cameras.push_back(std::move(camera));
    });
  }

  for (const Record& stack : g.objects->children) {
    if (stack.name != "AnimationStack" || stack.values.empty() || stack.values[0].kind != Value::Integer) continue;
    FbxTake take;
    take.name = g.Name(stack);
    const Properties p = PropertiesOf(&stack);
    if (auto v = WholeNumberOf(p, "LocalStart")) take.localStart = *v;
    if (auto v = WholeNumberOf(p, "LocalStop")) take.localStop = *v;
    Status failed;
    g.From(Graph::Id(stack), "AnimationLayer", [&](const Record& layer, const Graph::Link&) {
      g.From(Graph::Id(layer), "AnimationCurveNode", [&](const Record& node, const Graph::Link&) {
        g.To(Graph::Id(node), "Model", [&](const Record& model, const Graph::Link&) {
          const std::string name = g.Name(model);
          if (std::find(take.nodes.begin(), take.nodes.end(), name) == take.nodes.end()) take.nodes.push_back(name);
        });
        g.To(Graph::Id(node), "NodeAttribute", [&](const Record& attribute, const Graph::Link& target) {
          if (!IsLensProperty(target.property)) return;
          g.To(Graph::Id(attribute), "Model", [&](const Record& model, const Graph::Link&) {
            for (FbxCamera& camera : facts.cameras) {
              if (camera.node != g.Name(model)) continue;
              g.From(Graph::Id(node), "AnimationCurve", [&](const Record& curve, const Graph::Link&) {
                FbxLensCurve lensCurve;
                lensCurve.take = take.name;
                lensCurve.property = std::string(target.property);
                if (Status st = ReadCurve(g, curve, &lensCurve.times, &lensCurve.values); !st) failed = st;
                if (!lensCurve.times.empty()) camera.curves.push_back(std::move(lensCurve));
              });
            }
          });
        });
      });
    });
    if (!failed) return failed.error();
    facts.takes.push_back(std::move(take));
  }
  return facts;
}

bool Contains(std::span<const std::uint8_t> file, std::string_view what) {
  return std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find(what) != std::string_view::npos;
}

} // namespace

Result<FbxFacts> ReadFbxFacts(std::span<const std::uint8_t> file) {
  auto doc = fbx::ReadRecords(file, &Keep);
  if (!doc) return doc.error();
  auto facts = Facts(*doc);
  if (facts) {
    facts->forAssimp = doc->inflated;
    facts->forAssimpOwner = std::move(doc->inflatedOwner);
  }
  return facts;
}

std::vector<FbxTake> ReadFbxTakes(std::span<const std::uint8_t> file) {
  auto facts = ReadFbxFacts(file);
  return facts ? std::move(facts->takes) : std::vector<FbxTake>{};
}

bool FbxAnimatesFieldOfView(std::span<const std::uint8_t> file) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte inside the pattern; converted from a plain literal, the
  // pattern would end at "FocalLength" and match far more.
  return Contains(file, "FocalLength\0\1AnimCurveNode"sv) || Contains(file, "FieldOfView\0\1AnimCurveNode"sv) ||
         Contains(file, "\"AnimCurveNode::FocalLength\""sv) || Contains(file, "\"AnimCurveNode::FieldOfView\""sv);
}

bool ColladaAnimatesFieldOfView(std::span<const std::uint8_t> file) {
  // The closing quote is part of the pattern, so the attribute value must end in the parameter
  // name; both XML quote styles are covered.
  return Contains(file, "/xfov\"") || Contains(file, "/yfov\"") || Contains(file, "/xfov'") || Contains(file, "/yfov'");
}

} // namespace assimp
