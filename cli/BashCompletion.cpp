/*
 * Builds the completion script as one string: the fixed shell helpers, a loop that finds the
 * command on the line, then a shell `case` with a branch per command. BashCompletion gathers the
 * options each branch needs and CommandCase writes it, asking ValueCompletion for the shell code
 * that completes an option's value or an argument. ValueCompletion sees a single entry, so where
 * it needs the whole option list it leaves the marker @VALUE_OPTIONS@, which CommandCase fills in.
 * The fixed text stops inside the body of _tolvarin, so the generated part must follow it directly
 * and close that function.
 */
#include "cli/BashCompletion.h"

#include <cctype>
#include <string_view>

#include "formats/SceneFormats.h"
#include "plot/PlotFile.h"
#include "scene/FrameRate.h"
#include "script/ScriptFormat.h"

namespace cli {
namespace {

/// The shell's fixed part: the cameras of the scene on the line, files by extension, and the
/// words of the line with or without bash-completion's _init_completion.
constexpr std::string_view kHelpers = R"sh(# bash completion for tolvarin                                        -*- shell-script -*-
# Made at build time from the tool's command and format tables (cli/BashCompletion.cpp); it works
# with Debian's bash-completion package loaded and without it.

# The cameras of the scene $1 that start with $cur, as `tolvarin cameras --json` lists them: #N
# and paths. Only a regular file is read (a FIFO would hold the shell), and the names, which come
# from the file, are compared and offered as text: never expanded or run as shell words.
_tolvarin_cameras()
{
    local scene=$1 line word
    local index='^\{"index":([0-9]+),' path='"path":"(([^"\\]|\\.)*)"'
    [[ $scene == '~/'* ]] && scene=$HOME/${scene:2}
    [[ -f $scene && -r $scene ]] || return
    compopt -o filenames 2>/dev/null
    while IFS= read -r line; do
        [[ $line =~ $index ]] || continue
        word="#${BASH_REMATCH[1]}"
        [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
        [[ $line =~ $path ]] || continue
        word=${BASH_REMATCH[1]//'\"'/'"'}
        word=${word//'\\'/'\'}
        [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
    done < <(tolvarin cameras --json "$scene" 2>/dev/null)
}

# Folders, and files whose extension is one of $1 ("gltf|glb"; empty: any file).
_tolvarin_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir "$1"
        return
    fi
    compopt -o filenames 2>/dev/null
    # mapfile, not an unquoted $(...): a file named '*' must not be expanded into others.
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    if [[ -n $1 ]]; then
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(shopt -s extglob; compgen -f -X "!*.@($1)" -- "$cur")
    else
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$cur")
    fi
}

# The scene on the line: the first word after the command that is neither an option nor the
# value of one of the options $1 ("--camera --frames").
_tolvarin_scene()
{
    local j
    for ((j = start + 1; j < cword; j++)); do
        [[ ${words[j]} == -* ]] && continue
        [[ " $1 " == *" ${words[j - 1]} "* ]] && continue
        printf '%s\n' "${words[j]}"
        return
    done
}

_tolvarin()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]} prev=
        ((cword > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi
    local IFS=$' \t\n'
)sh";

// Separated by spaces because the text goes unchanged into `compgen -W`, which splits it into
// words.
constexpr std::string_view kAspects = "4:3 16:9 3:2 1:1 2.39:1";

/// "gltf|glb|GLTF|GLB" for a shell pattern: extensions without their dots, in both cases.
std::string Pattern(const std::vector<std::string>& extensions) {
  // The two cases are collected apart and joined at the end. Each upper-case entry brings its own
  // leading "|", so {".gltf", ".glb"} gives "gltf|glb" plus "|GLTF|GLB". An empty list gives an
  // empty pattern, which _tolvarin_files takes as any file.
  std::string lower, upper;
  for (const std::string& e : extensions) {
    // An extension needs a character other than a dot: without one the search returns npos and
    // substr throws.
    const std::string bare = e.substr(e.find_first_not_of('.'));
    lower += (lower.empty() ? "" : "|") + bare;
    std::string up = bare;
    // std::toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper += "|" + up;
  }
  return lower + upper;
}

// With `writing` set, formats that have no write function are left out; otherwise the whole format
// table counts. The table's order is kept.
std::vector<std::string> SceneExtensions(bool writing) {
  std::vector<std::string> list;
  for (const formats::SceneFormat* format : formats::AllFormats()) {
    if (writing && !format->write) continue;
    for (std::string_view e : format->extensions) list.emplace_back(e);
  }
  return list;
}

/// The extensions PlotExtensions() names (".svg, .pdf or .png").
std::vector<std::string> PictureExtensions() {
  std::vector<std::string> list;
  const std::string_view text = plot::PlotExtensions();
  // Each dot is taken as the start of an extension that runs to the next character that is no
  // letter or digit, so commas and the word "or" drop out. The text must hold no other dots: a
  // full stop at its end would add a bare "." to the list.
  for (std::size_t at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    list.emplace_back(text.substr(at, end - at));
  }
  return list;
}

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Drops exactly one character from each entry, so each must start with its dot: ".glb" becomes
// "glb".
std::string Bare(const std::vector<std::string>& extensions) {
  std::vector<std::string> bare;
  for (const std::string& e : extensions) bare.push_back(e.substr(1));
  return Words(bare);
}

// The candidate rates come first, in their table's order, and then one rate written as a fraction.
std::string Rates() {
  std::vector<std::string> rates;
  for (const scene::FrameRate& rate : scene::kCandidateRates) rates.push_back(rate.Text());
  rates.push_back("30000/1001");
  return Words(rates);
}

/// What completes the value of an option, or an argument, of command, by the name of what it
/// takes: a shell command that fills COMPREPLY, or empty for a value the user types.
std::string ValueCompletion(const std::string& command, const OptionEntry& entry, const CommandTable& table) {
  // The placeholder name decides the completion; the command matters just for OUT and EXT, whose
  // meaning differs between commands. A new placeholder needs a line here, or its value is
  // completed with nothing.
  const std::string& value = entry.value;
  const auto files = [](const std::vector<std::string>& extensions) {
    return "_tolvarin_files '" + Pattern(extensions) + "'";
  };
  // The list stands between single quotes in the script, so no word may contain one. The unquoted
  // $(...) is split into separate COMPREPLY entries.
  const auto words = [](const std::string& list) { return "COMPREPLY=($(compgen -W '" + list + "' -- \"$cur\"))"; };
  std::vector<std::string> read = SceneExtensions(false);
  if (value == "SCENE" || value == "BASE" || value == "TERRAIN") return files(read);
  if (value == "SCRIPT") return files({kScriptExtension});
  // INPUT accepts a scene or a script, so the script extension joins the scene extensions.
  if (value == "INPUT") {
    read.push_back(kScriptExtension);
    return files(read);
  }
  // import writes a scene, which needs a format that can be written; plot writes a picture; the
  // remaining commands write a script.
  if (value == "OUT") {
    if (command == "import") return files(SceneExtensions(true));
    if (command == "plot") return files(PictureExtensions());
    return files({kScriptExtension});
  }
  if (value == "FILE") return files({".dle"});  // the module
  if (value == "RATE") return words(Rates());
  if (value == "W:H") return words(std::string(kAspects));
  if (value == "EXT") return words(Bare(SceneExtensions(command == "import")));
  if (value == "COMMAND") {
    std::vector<std::string> names;
    for (const CommandEntry& c : table.commands) names.push_back(c.name);
    return words(Words(names));
  }
  // Tests the last of the option's names, so a short form may stand before --camera. To find the
  // scene on the line, the shell must know which options are followed by a value, or it would take
  // that value for the scene; the marker stands for their names.
  if (!entry.names.empty() && entry.names.back() == "--camera") {
    return "_tolvarin_cameras \"$(_tolvarin_scene '@VALUE_OPTIONS@')\"";
  }
  return {};
}

/// "--camera --frames": the names of the options of the list that take a value, between them
/// `separator`.
std::string ValueOptions(const std::vector<const OptionEntry*>& options, const std::string& separator = " ") {
  // Options with an empty `value` are flags and are skipped. All names of the others are listed:
  // -f and --fps, taking a value, give "-f --fps" for the scene helper or "-f | --fps" as a case
  // pattern.
  std::string names;
  for (const OptionEntry* option : options) {
    if (option->value.empty()) continue;
    for (const std::string& name : option->names) names += (names.empty() ? "" : separator) + name;
  }
  return names;
}

/// The case of one command (or of none, for `command` empty): values after an option, else the
/// options when the word starts with '-', else its arguments.
std::string CommandCase(const std::string& command, const std::vector<const OptionEntry*>& options,
                        const std::vector<OptionEntry>& arguments, const std::string& otherWords,
                        const CommandTable& table) {
  const std::string valueOptions = ValueOptions(options);
  // No command has to be written as '' because a shell case pattern cannot be blank.
  std::string text = "    " + (command.empty() ? std::string("''") : command) + ")\n        case $prev in\n";
  // Flags get no branch here: the word after a flag is not its value and is completed like any
  // other word.
  for (const OptionEntry* option : options) {
    if (option->value.empty()) continue;
    std::string names;
    for (const std::string& name : option->names) names += (names.empty() ? "" : " | ") + name;
    std::string action = ValueCompletion(command, *option, table);
    // The marker is 15 characters long. The search restarts from the beginning after each
    // replacement, which ends because option names do not contain the marker.
    for (std::size_t at = action.find("@VALUE_OPTIONS@"); at != std::string::npos; at = action.find("@VALUE_OPTIONS@")) {
      action.replace(at, 15, valueOptions);
    }
    // The `return` is written even without an action. Otherwise a value the user must type would
    // fall through to the options and arguments below and be offered those.
    text += "            " + names + ")\n                " + (action.empty() ? "" : action + "\n                ") +
            "return\n                ;;\n";
  }
  text += "        esac\n";
  // Unlike valueOptions, this list includes the flags: it is what a word starting with '-' is
  // completed from.
  std::string optionWords;
  for (const OptionEntry* option : options) {
    for (const std::string& name : option->names) optionWords += (optionWords.empty() ? "" : " ") + name;
  }
  // The first argument that has a completion stands for all of them, unless the merge below
  // replaces it.
  std::string argumentAction;
  for (const OptionEntry& argument : arguments) {
    argumentAction = ValueCompletion(command, argument, table);
    if (!argumentAction.empty()) break;
  }
  // A scene's arguments take files of every kind they name: export SCENE OUT is a scene, then a script.
  if (arguments.size() > 1) {
    // Merging works only if every argument completes to files; a single other kind leaves the
    // first argument's action in place. Extensions named by two arguments appear twice, which does
    // not change what the pattern matches.
    std::vector<std::string> extensions;
    bool allFiles = true;
    for (const OptionEntry& argument : arguments) {
      const std::string action = ValueCompletion(command, argument, table);
      // rfind with position 0 can match only at the start, so this is a prefix test.
      if (action.rfind("_tolvarin_files '", 0) != 0) {
        allFiles = false;
        break;
      }
      // Takes what lies between the first and last quote: "_tolvarin_files 'glb|GLB'" yields
      // "glb|GLB". It relies on the exact text that ValueCompletion's `files` produces, so the two
      // must change together.
      const std::size_t from = action.find('\'') + 1;
      extensions.push_back(action.substr(from, action.rfind('\'') - from));
    }
    if (allFiles) {
      std::string joined;
      for (const std::string& e : extensions) joined += (joined.empty() ? "" : "|") + e;
      argumentAction = "_tolvarin_files '" + joined + "'";
    }
  }
  text += "        if [[ $cur == -* ]]; then\n            COMPREPLY=($(compgen -W '" + optionWords +
          "' -- \"$cur\"))\n";
  // The else branch is left out when it would be empty, since the shell rejects an `else` without
  // a command. otherWords wins over the arguments' action.
  if (!otherWords.empty() || !argumentAction.empty()) {
    text += "        else\n            " +
            (otherWords.empty() ? argumentAction : "COMPREPLY=($(compgen -W '" + otherWords + "' -- \"$cur\"))") + "\n";
  }
  text += "        fi\n        ;;\n";
  return text;
}

} // namespace

std::string BashCompletion(const CommandTable& table) {
  std::vector<const OptionEntry*> global;
  for (const OptionEntry& option : table.global) global.push_back(&option);
  // The same names in two forms: spaces for `compgen -W`, " | " for the case pattern.
  std::string commands, commandPattern;
  for (const CommandEntry& command : table.commands) {
    commands += (commands.empty() ? "" : " ") + command.name;
    commandPattern += (commandPattern.empty() ? "" : " | ") + command.name;
  }
  std::string text(kHelpers);
  // The command is the first word that is neither an option nor the value of a global one.
  const std::string globalValues = ValueOptions(global, " | ");
  // The loop stops before cword, so the word being typed is never taken for the command. `start`
  // keeps the command's position, and _tolvarin_scene reads it, along with `words` and `cword`,
  // through bash's dynamic scoping; renaming one of them breaks that helper.
  text += "    local command='' start=0 i\n    for ((i = 1; i < cword; i++)); do\n        case ${words[i]} in\n";
  text += "            " + commandPattern + ")\n                command=${words[i]} start=$i\n                break\n"
          "                ;;\n";
  // The extra i++ steps over the option's value, which could otherwise be mistaken for a command
  // of the same name. Without such options the line is dropped, as a blank pattern would be a
  // syntax error.
  if (!globalValues.empty()) text += "            " + globalValues + ") ((i++)) ;;\n";
  text += "        esac\n    done\n\n    case $command in\n";
  // Before a command is chosen, the words to offer are the command names themselves.
  text += CommandCase("", global, {}, commands, table);
  for (const CommandEntry& command : table.commands) {
    std::vector<const OptionEntry*> options;
    for (const OptionEntry& option : command.options) options.push_back(&option);
    // Global options stand after the command too; --help is each command's own already.
    for (const OptionEntry* option : global) {
      bool shadowed = false;
      // A global option is hidden only by an option with exactly the same list of names; sharing
      // just one of several names does not hide it.
      for (const OptionEntry& own : command.options) shadowed = shadowed || own.names == option->names;
      if (!shadowed) options.push_back(option);
    }
    text += CommandCase(command.name, options, command.arguments, {}, table);
  }
  // Closes the function that the fixed text opened, then registers it for the tool's name.
  text += "    esac\n} &&\n    complete -F _tolvarin tolvarin\n\n# ex: filetype=sh\n";
  return text;
}

} // namespace cli
