#pragma once
// The arguments of the open and save dialogs, checked before any dialog opens.

#include "shell/host_api.hpp"
#include "shell/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::shell {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

struct DialogOptions {
  bool save = false;
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<DialogFilter> filters;
};

// `args` of dialog.open (save = false) or dialog.save; an argument of the wrong
// type is refused with a text naming it.
Result<DialogOptions> parse_dialog_options(const Json& args, bool save);

// A file-name pattern for an extension that matches it in any case:
// "png" -> "*.[pP][nN][gG]"; "*" -> "*".
std::string extension_glob(std::string_view extension);

}  // namespace veldrane::shell
