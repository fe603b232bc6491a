#pragma once
// Opening a file in the user's editor. The editor command is a line the user
// typed in the settings; it is split into words like a shell would split it, but
// nothing in it is expanded and no shell ever runs it.

#include "shell/host_api.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::workspace {

struct CommandWords {
  std::vector<std::string> words;
  std::string error;  // why the line could not be split; empty when it could
};

// Splits at blanks outside quotes. 'single quotes' keep everything literally;
// "double quotes" keep everything but \" \\ \$ \` and a backslash-newline; a
// backslash outside quotes keeps the next character literally. $, globs, ~, ;,
// |, & and backticks have no meaning: they stay part of their word.
CommandWords split_command_words(std::string_view line);

// The editor's words followed by the file: "--" and the path, or "-g", "--" and
// "path:line" when a line is given (the go-to form most editors understand). The
// "--" ends the options, so a path can never be taken for one.
std::vector<std::string> editor_argv(std::vector<std::string> words, const std::string& path,
                                     std::optional<std::uint32_t> line);

// Starts the editor detached with its output discarded; null once it started.
CommandResult launch_editor(std::string_view command, const std::string& path,
                            std::optional<std::uint32_t> line);

}  // namespace veldrane::workspace
