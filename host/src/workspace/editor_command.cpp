/*
 * Turns the editor command line and a file into an argument list and starts it as a detached
 * process. launch_editor trims the line, splits it into words, appends the file and hands the
 * words over; a failure at any of these steps comes back as a text.
 */
#include "workspace/editor_command.hpp"

#include "platform/run_command.hpp"
#include "platform/utf8.hpp"

namespace veldrane::workspace {

CommandWords split_command_words(std::string_view line) {
  CommandWords result;
  std::string word;
  bool in_word = false;  // true once a word began, even as an empty ""
  // The move leaves `word` in an unspecified state, so it is cleared before the next word starts.
  auto finish_word = [&] {
    if (in_word) result.words.push_back(std::move(word));
    word.clear();
    in_word = false;
  };

  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      finish_word();
    } else if (c == '\\') {
      if (i + 1 >= line.size()) {
        word += c;  // a trailing backslash escapes nothing
        in_word = true;
      } else if (line[++i] != '\n') {
        word += line[i];
        in_word = true;
      }
    } else if (c == '\'') {
      std::size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) return {{}, "unterminated single quote"};
      // Quoted text is added to the current word, so a'b c'd becomes the single word "ab cd". No
      // escapes apply here; the first quote found closes the text.
      word.append(line.substr(i + 1, close - i - 1));
      in_word = true;
      // The loop's own increment then steps past the closing quote.
      i = close;
    } else if (c == '"') {
      in_word = true;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i + 1 < line.size()) {
          char next = line[i + 1];
          if (next == '\n') {
            ++i;
            continue;
          }
          // Before any other character the backslash itself is kept: "\n" typed within quotes
          // stays a backslash and an n.
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            ++i;
            continue;
          }
        }
        word += d;
      }
      if (!closed) return {{}, "unterminated double quote"};
    } else {
      word += c;
      in_word = true;
    }
  }
  finish_word();
  return result;
}

std::vector<std::string> editor_argv(std::vector<std::string> words, const std::string& path,
                                     std::optional<std::uint32_t> line) {
  if (line) words.push_back("-g");
  // The end of the options: a file named "-x" or "--new-window" is still a file.
  words.push_back("--");
  words.push_back(line ? path + ":" + std::to_string(*line) : path);
  return words;
}

CommandResult launch_editor(std::string_view command, const std::string& path,
                            std::optional<std::uint32_t> line) {
  // Trimming covers Unicode spaces, whereas the splitter separates at space, tab and newline only.
  std::string trimmed(platform::trim_unicode_space(command));
  if (trimmed.empty()) return CommandResult::failure("editor command is empty");
  CommandWords split = split_command_words(trimmed);
  if (!split.error.empty()) return CommandResult::failure("spawn " + trimmed + ": " + split.error);
  if (auto error = platform::start_detached(editor_argv(std::move(split.words), path, line))) {
    return CommandResult::failure("spawn " + trimmed + ": " + *error);
  }
  return CommandResult::success();
}

}  // namespace veldrane::workspace
