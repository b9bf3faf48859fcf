/*
 * Generates roff text from the command table and the list of scene formats, and puts it into a
 * page template by plain text replacement. ManualPage drives it: it copies the template, fills the
 * two inline fields, then replaces each block field with the result of its own generator. The
 * generators rely on Roff for words inside a line, and on Line, directly or through Sentence, for
 * text that starts one. Nothing is kept between calls; each helper returns a new string, except
 * Fill, which edits the page in place.
 */
#include "cli/ManualPage.h"

#include <cctype>
#include <set>

#include "formats/SceneFormats.h"

namespace cli {
namespace {

/// Text for roff: backslashes and hyphens escaped.
std::string Roff(std::string_view text) {
  std::string out;
  // One pass over the source text, so the backslash that an escape adds is never escaped again:
  // a\b-c becomes a\eb\-c.
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

/// Roff(text) for the start of a line, where a leading '.' or '\'' would make it a request.
std::string Line(std::string_view text) {
  // The raw text can be tested before escaping because Roff leaves both characters as they are. \&
  // prints nothing, so ".chan files" becomes "\&.chan files" and looks the same on the page. The
  // empty test comes first since text[0] needs a character.
  const bool request = !text.empty() && (text[0] == '.' || text[0] == '\'');
  return (request ? "\\&" : "") + Roff(text);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold for bytes
  // beyond ASCII; hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

/// "\fB\-o\fR, \fB\-\-output\fR \fIOUT\fR"
std::string OptionHead(const OptionEntry& option) {
  std::string head;
  // head is empty only before the first name, which is how the comma is left out there. The inner
  // parentheses build a std::string first, since two character pointers cannot be added.
  for (const std::string& name : option.names) head += (head.empty() ? "" : ", ") + ("\\fB" + Roff(name) + "\\fR");
  if (!option.value.empty()) head += " \\fI" + Roff(option.value) + "\\fR";
  return head;
}

/// A description as a sentence of the page: the help's own words, with a full stop.
std::string Sentence(const std::string& description) {
  // A closing parenthesis counts as an end too, so "Page size (default 4)" gets no full stop after
  // it. An empty description stays empty instead of becoming a lone full stop.
  const bool stopped = !description.empty() && (description.back() == '.' || description.back() == ')');
  return Line(description) + (stopped || description.empty() ? "" : ".");
}

// Optional options are covered by the one word "options"; only required ones are spelled out, by
// their first name, so a required option must have at least one. The .br ends each command's form,
// or roff would run the next one on in the same paragraph.
std::string Synopsis(const CommandTable& table) {
  std::string text;
  for (const CommandEntry& command : table.commands) {
    text += ".B tolvarin\n[\\fIglobal options\\fR]\n.B " + Roff(command.name) + "\n";
    for (const OptionEntry& argument : command.arguments) {
      text += argument.required ? ".I " + Roff(argument.value) + "\n" : "[\\fI" + Roff(argument.value) + "\\fR]\n";
    }
    for (const OptionEntry& option : command.options) {
      if (option.required) text += "\\fB" + Roff(option.names.front()) + "\\fR \\fI" + Roff(option.value) + "\\fR\n";
    }
    text += "[\\fIoptions\\fR]\n.br\n";
  }
  // .BR alternates bold and roman between its arguments; the quotes keep the spaces around the bar
  // within one argument.
  text += ".B tolvarin\n.BR \\-\\-help \" | \" \\-\\-version\n";
  return text;
}

std::string Commands(const CommandTable& table) {
  std::string text;
  for (const CommandEntry& command : table.commands) {
    std::string arguments;
    for (const OptionEntry& argument : command.arguments) {
      arguments += " " + (argument.required ? Roff(argument.value) : "[" + Roff(argument.value) + "]");
    }
    // .TP takes the next line as the tag and what follows as the indented body, so the name and
    // its arguments must stay on one line.
    text += ".TP\n\\fB" + Roff(command.name) + "\\fR\\fI" + arguments + "\\fR\n" + Sentence(command.description) + "\n";
  }
  return text;
}

std::string OptionList(const std::vector<OptionEntry>& options) {
  std::string text;
  for (const OptionEntry& option : options) text += ".TP\n" + OptionHead(option) + "\n" + Sentence(option.description) + "\n";
  return text;
}

std::string Options(const CommandTable& table) {
  std::string text = ".SH GLOBAL OPTIONS\nThey stand before or after the command.\n" + OptionList(table.global);
  // A command gets its heading even when it has no options. Its arguments come first, in the same
  // tagged form as the options.
  for (const CommandEntry& command : table.commands) {
    text += ".SH " + Upper(command.name) + " OPTIONS\n";
    for (const OptionEntry& argument : command.arguments) {
      text += ".TP\n\\fI" + Roff(argument.value) + "\\fR\n" + Sentence(argument.description) + "\n";
    }
    text += OptionList(command.options);
  }
  return text;
}

std::string Formats() {
  std::string text;
  for (const formats::SceneFormat* format : formats::AllFormats()) {
    std::string extensions;
    for (std::string_view e : format->extensions) extensions += (extensions.empty() ? "" : ", ") + ("\\fI" + Roff(e) + "\\fR");
    text += ".TP\n\\fB" + Roff(format->name) + "\\fR (" + extensions + ")\n" +
            (format->write ? "Read, and written by import.\n" : "Read only.\n");
  }
  return text;
}

// .nf stops roff from joining lines, so each example keeps its own line until .fi. The set spans
// the whole block: a line is printed where it first occurs, and the tool's own examples are added
// before those of the commands.
std::string Examples(const CommandTable& table) {
  std::string text = ".nf\n";
  std::set<std::string> shown;  // the tool's help repeats some of its commands' examples
  const auto add = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (shown.insert(line).second) text += Line(line) + "\n";
    }
  };
  add(table.examples);
  for (const CommandEntry& command : table.commands) add(command.examples);
  return text + ".fi\n";
}

void Fill(std::string& page, std::string_view field, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the field's own name is
  // not expanded again and the loop ends. The field must not be empty, as an empty text is found
  // at every position.
  for (std::size_t at = page.find(field); at != std::string::npos; at = page.find(field, at + value.size())) {
    page.replace(at, field.size(), value);
  }
}

} // namespace

std::string ManualPage(const CommandTable& table, std::string_view pageTemplate, std::string_view version) {
  std::string page(pageTemplate);
  std::string extensions = formats::ExtensionList(false);
  Fill(page, "@VERSION@", std::string(version));
  Fill(page, "@EXTENSIONS@", Roff(extensions));
  // Each generated block ends in a newline and replaces a line of its own.
  Fill(page, "@SYNOPSIS@\n", Synopsis(table));
  // The newline belongs to the text searched for: a field with a space after it on its line is not
  // matched. With no commands the value is empty and the whole line goes.
  Fill(page, "@COMMANDS@\n", Commands(table));
  Fill(page, "@OPTIONS@\n", Options(table));
  Fill(page, "@FORMATS@\n", Formats());
  Fill(page, "@EXAMPLES@\n", Examples(table));
  return page;
}

} // namespace cli
