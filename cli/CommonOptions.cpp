/*
 * Turns option texts that several commands share into checked values. Before the parse,
 * AddSceneOptions and AddInputFormatOption tell CLI11 where to store the texts; after it,
 * FinishSceneOptions and CheckInputFormat check them and fill SceneOptions. The Parse functions
 * report a bad text by returning false, and the functions that run after the parse throw a
 * CLI::ValidationError that names the option.
 */
#include "cli/CommonOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "cli/Text.h"
#include "formats/SceneFormats.h"
#include "scene/FrameRate.h"

namespace cli {
namespace {

bool ParsePositive(const std::string& s, double& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Comparing end with the end of the text refuses trailing characters, as in "16x". from_chars
  // also reads "inf" and "nan", which the isfinite test turns away.
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out > 0.0;
}

} // namespace

// from_chars skips no blanks, takes no leading '+' and reports overflow, so " 5", "+5" and
// "99999999999" all fail. Use out only after true: "12a" returns false but leaves 12 in it.
bool ParseWholeNumber(const std::string& text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseFrameRange(const std::string& text, FrameRange& out, std::string& why) {
  // The search starts at the second character, so ":5" finds no separator and is refused.
  const auto colon = text.find(':', text.empty() ? 0 : 1); // a leading '-' belongs to START
  // The parts are stored as they are read, so "5:x" fails with out.first already set to 5.
  if (colon == std::string::npos || !ParseWholeNumber(text.substr(0, colon), out.first) ||
      !ParseWholeNumber(text.substr(colon + 1), out.last)) {
    why = "'" + Printable(text) + "' is not START:END (two whole frame numbers, such as 0:300)";
    return false;
  }
  // Equal ends pass: "0:0" is a range of one frame.
  if (out.first > out.last) {
    why = "'" + Printable(text) + "': the start frame lies after the end frame";
    return false;
  }
  return true;
}

bool ParseAspect(const std::string& text, double& out, std::string& why) {
  const auto colon = text.find(':');
  double w = 0.0, h = 0.0;
  // Two finite sides can still give an unusable quotient: 1e300:1e-300 overflows to infinity and
  // 1e-300:1e300 underflows to 0. So w / h is checked as well, and out is written only on success.
  if (colon == std::string::npos || !ParsePositive(text.substr(0, colon), w) || !ParsePositive(text.substr(colon + 1), h) ||
      !std::isfinite(w / h) || !(w / h > 0.0)) {
    why = "'" + Printable(text) + "' is not W:H (two positive numbers, such as 16:9)";
    return false;
  }
  out = w / h;
  return true;
}

// CLI11 keeps references to texts and options, so both must outlive the parse. --fps and --aspect
// are held as text for FinishSceneOptions, while --animation needs no check here and goes straight
// into options.
void AddSceneOptions(CLI::App& command, SceneOptions& options, SceneOptionTexts& texts, const std::string& fpsDefault,
                     const std::string& aspectHelp, bool animation) {
  command
      .add_option("--fps", texts.fps,
                  "Frames per second of the scene: a whole rate such as 24, or 29.97, 23.976, 59.94 "
                  "(also as 30000/1001) (default: " + fpsDefault + ")")
      ->type_name("RATE");
  command.add_option("--aspect", texts.aspect, aspectHelp)->type_name("W:H");
  if (animation) {
    command
        .add_option("--animation", options.animations,
                    "Play only this animation of the scene, by name or by number from 0; give it again to add "
                    "animations that move other nodes (default: all of them, or for a file with one take per "
                    "object and action, each object's own)")
        ->type_name("NAME")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
}

void FinishSceneOptions(SceneOptions& options, const SceneOptionTexts& texts) {
  // An empty text counts as an option not given and leaves the value in options as it was.
  if (!texts.fps.empty()) {
    const auto rate = scene::ParseFrameRate(texts.fps);
    if (!rate) {
      throw CLI::ValidationError("--fps", "'" + Printable(texts.fps) + "' is not a frame rate tolvarin keeps; it takes " +
                                              scene::AcceptedRates());
    }
    options.framesPerSecond = *rate;
  }
  if (!texts.aspect.empty()) {
    std::string why;
    if (!ParseAspect(texts.aspect, options.aspect, why)) throw CLI::ValidationError("--aspect", why);
    options.aspectGiven = true;
  }
}

std::string SceneFormatExtension(const std::string& format, bool writing) {
  std::string ext = format.empty() || format[0] != '.' ? "." + format : format;
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The format lookups take a file name, so a made-up one carries the extension: "glb" is looked
  // up as "out.glb". The source for reading has empty content, which leaves the extension to
  // decide.
  const std::filesystem::path named("out" + ext);
  const bool known = writing ? formats::FormatForWriting(named).ok()
                             : formats::FormatForReading(formats::Source{named, std::vector<std::uint8_t>{}}).ok();
  if (!known) {
    throw CLI::ValidationError("--format", "'" + Printable(format) + "' is not a scene format tolvarin " +
                                               (writing ? "writes: " : "reads: ") + formats::ExtensionList(writing));
  }
  return ext;
}

void AddInputFormatOption(CLI::App& command, std::string& format) {
  command
      .add_option("--format", format,
                  "The format of a scene read from standard input whose bytes do not show it (" +
                      formats::ExtensionList(false) + ")")
      ->type_name("EXT");
}

void CheckInputFormat(SceneOptions& options, const std::string& format, const std::filesystem::path& scene) {
  // Set before the early return, so it holds whether or not --format was given.
  options.takesInputFormat = true;
  if (format.empty()) return;
  // This test comes before the format's name is looked up, so with a scene file even an unknown
  // format gets this message.
  if (!IsStandardStream(scene)) {
    throw CLI::ValidationError("--format", "names the format of a scene read from standard input (-); the bytes or "
                                           "the extension of '" + Printable(scene.string()) + "' choose its format");
  }
  options.inputFormat = SceneFormatExtension(format, false);
}

} // namespace cli
