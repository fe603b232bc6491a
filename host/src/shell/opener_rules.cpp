#include "shell/opener_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace veldrane::shell {

namespace {

constexpr std::array<std::string_view, 3> kOpenableSchemes{"http", "https", "mailto"};

}  // namespace

std::optional<std::string> url_refusal(std::string_view url) {
  auto colon = url.find(':');
  // RFC 3986: a scheme starts with a letter and holds letters, digits, + - .
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])) ||
      !std::all_of(url.begin(), url.begin() + colon, [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    return "opener.openUrl: not a URL: " + std::string(url);
  }
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kOpenableSchemes.begin(), kOpenableSchemes.end(), scheme) == kOpenableSchemes.end()) {
    return "opener.openUrl: scheme not allowed: " + scheme + " (only http, https and mailto)";
  }
  if ((scheme == "http" || scheme == "https") && !url.substr(colon + 1).starts_with("//")) {
    return "opener.openUrl: not a URL: " + std::string(url);
  }
  return std::nullopt;
}

std::optional<std::string> path_refusal(std::string_view operation, std::string_view path) {
  std::filesystem::path p(path);
  if (path.empty() || !p.is_absolute()) {
    return std::string(operation) + ": not an absolute path: " + std::string(path);
  }
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) {
    return std::string(operation) + ": no such file or folder: " + std::string(path);
  }
  return std::nullopt;
}

}  // namespace veldrane::shell
