/*
 * Turns the page's JSON arguments into checked dialog options, and file extensions into glob
 * patterns. Parsing stops at the first argument of a wrong type and answers a failure that starts
 * with the operation's name, so no half-filled options get out. The glob function is independent
 * of the parser, which stores extensions just as the page sent them.
 */
#include "shell/dialog_options.hpp"

#include <cctype>

namespace veldrane::shell {

namespace {

using R = Result<DialogOptions>;

// False means only a wrong type; a missing or null key returns true and leaves `out` at its
// default.
bool optional_bool(const Json& args, const char* key, bool& out) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool optional_string(const Json& args, const char* key, std::optional<std::string>& out) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

Result<DialogOptions> parse_dialog_options(const Json& args, bool save) {
  const std::string op = save ? "dialog.save" : "dialog.open";
  DialogOptions options;
  options.save = save;
  // For a save dialog these two keys are not even read, so both flags stay false whatever the page
  // sent.
  if (!save) {
    if (!optional_bool(args, "directory", options.directory)) return R::failure(op + ": directory must be a boolean");
    if (!optional_bool(args, "multiple", options.multiple)) return R::failure(op + ": multiple must be a boolean");
  }
  if (!optional_string(args, "title", options.title)) return R::failure(op + ": title must be a string");
  if (!optional_string(args, "defaultPath", options.default_path)) {
    return R::failure(op + ": defaultPath must be a string");
  }
  if (auto it = args.find("filters"); it != args.end() && !it->is_null()) {
    if (!it->is_array()) return R::failure(op + ": filters must be a list");
    for (const auto& filter : *it) {
      // The order of these tests matters: the key lookups run only once the filter is known to be
      // an object.
      if (!filter.is_object() || !filter.contains("name") || !filter["name"].is_string() ||
          !filter.contains("extensions") || !filter["extensions"].is_array()) {
        return R::failure(op + ": each filter needs a name and a list of extensions");
      }
      DialogFilter parsed{filter["name"].get<std::string>(), {}};
      for (const auto& extension : filter["extensions"]) {
        if (!extension.is_string()) return R::failure(op + ": filter extensions must be strings");
        parsed.extensions.push_back(extension.get<std::string>());
      }
      options.filters.push_back(std::move(parsed));
    }
  }
  return R::success(std::move(options));
}

std::string extension_glob(std::string_view extension) {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  // Both "" and "." arrive here as empty and match any name, like "*".
  if (extension.empty() || extension == "*") return "*";
  std::string glob = "*.";
  for (unsigned char c : extension) {
    // Only letters need a pair of cases: "7z" becomes "*.7[zZ]".
    if (std::isalpha(c)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(c));
      glob += static_cast<char>(std::toupper(c));
      glob += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
      // Pattern characters in an extension are taken literally.
      glob += '[';
      glob += static_cast<char>(c);
      glob += ']';
    } else {
      glob += static_cast<char>(c);
    }
  }
  return glob;
}

}  // namespace veldrane::shell
