/*
 * Decides what may be handed to the system, without opening anything itself. A link needs only
 * url_to_open. For a path, path_refusal checks its form and existence, inspect_file follows links
 * and gathers the facts, and launch_refusal judges them by name, permissions and first bytes. The
 * two refusal functions return an error text to refuse and nothing to accept. FileFacts::head is a
 * view into the caller's head_storage, which must outlive it and stay unchanged.
 */
#include "shell/opener_rules.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace veldrane::shell {

namespace {

// Compared with the lowered scheme, so entries must be in lower case.
constexpr std::array<std::string_view, 3> kOpenableSchemes{"http", "https", "mailto"};

// Extensions whose default application runs the file: programs, scripts, installers,
// archives that are programs, and launchers. Compared in lower case.
constexpr auto kLaunchedExtensions = std::to_array<std::string_view>({
    "desktop", "directory", "jar",  "war",     "ear",     "jnlp",     "sh",     "bash",    "zsh",
    "ksh",     "csh",       "tcsh", "fish",    "command", "run",      "bin",    "out",     "appimage",
    "elf",     "so",        "ko",   "exe",     "msi",     "msix",     "appx",   "com",     "bat",
    "cmd",     "ps1",       "vbs",  "vbe",     "js",      "jse",      "mjs",    "cjs",     "wsf",
    "hta",     "scr",       "pif",  "lnk",     "reg",     "py",       "pyw",    "pyc",     "pl",
    "rb",      "php",       "lua",  "deb",     "rpm",     "flatpakref", "x86_64",
});

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of UTF-8 names can be.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Contents that run whatever the name says: scripts with an interpreter line, ELF
// programs and libraries, Windows programs (which a compatibility layer would run).
bool looks_runnable(std::string_view head) {
  // The literal is split because E is a hex digit and would otherwise join the \x7F escape. A head
  // shorter than a signature does not match it.
  return head.starts_with("#!") || head.starts_with("\x7F" "ELF") || head.starts_with("MZ");
}

}  // namespace

OpenableUrl url_to_open(std::string_view url) {
  auto colon = url.find(':');
  // RFC 3986: a scheme starts with a letter and holds letters, digits, + - .
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])) ||
      !std::all_of(url.begin(), url.begin() + colon, [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    return {std::nullopt, "opener.openUrl: not a URL: " + std::string(url)};
  }
  const std::string scheme = lower(url.substr(0, colon));
  if (std::find(kOpenableSchemes.begin(), kOpenableSchemes.end(), scheme) == kOpenableSchemes.end()) {
    return {std::nullopt, "opener.openUrl: scheme not allowed: " + scheme + " (only http, https and mailto)"};
  }
  // "http:example" has an allowed scheme but no "//", so it is refused.
  if ((scheme == "http" || scheme == "https") && !url.substr(colon + 1).starts_with("//")) {
    return {std::nullopt, "opener.openUrl: not a URL: " + std::string(url)};
  }
  if (scheme == "mailto") {
    // RFC 6068: mailto:to?header=value&...; only the recipients stay.
    std::string_view to = url.substr(colon + 1);
    // Cuts at the first ? or #: "mailto:ann?cc=bob" becomes "mailto:ann". With neither present,
    // find_first_of gives npos and the whole rest stays.
    to = to.substr(0, to.find_first_of("?#"));
    if (to.empty()) return {std::nullopt, "opener.openUrl: no address in " + std::string(url)};
    return {std::string(url.substr(0, colon + 1)) + std::string(to), {}};
  }
  return {std::string(url), {}};
}

std::optional<std::string> path_refusal(std::string_view operation, std::string_view path) {
  std::filesystem::path p(path);
  if (path.empty() || !p.is_absolute()) {
    return std::string(operation) + ": not an absolute path: " + std::string(path);
  }
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be checked gets the same text as a
  // missing one.
  if (!std::filesystem::exists(p, ec)) {
    return std::string(operation) + ": no such file or folder: " + std::string(path);
  }
  return std::nullopt;
}

std::optional<std::string> launch_refusal(std::string_view operation, std::string_view path, const FileFacts& file) {
  if (!file.regular) return std::string(operation) + ": not a file: " + std::string(path);
  // Only the last suffix counts: "notes.txt.sh" gives "sh". A name without a dot, or ending in
  // one, has no extension.
  const auto dot = file.name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : lower(std::string_view(file.name).substr(dot + 1));
  const bool launched_type =
      !extension.empty() &&
      std::find(kLaunchedExtensions.begin(), kLaunchedExtensions.end(), extension) != kLaunchedExtensions.end();
  // One sign is enough: a "#!" script named notes.txt without execute permission is still refused.
  if (file.executable || launched_type || looks_runnable(file.head)) {
    return std::string(operation) + ": a program or launcher is not opened: " + std::string(path);
  }
  return std::nullopt;
}

std::optional<FileFacts> inspect_file(const std::string& path, std::string& head_storage) {
  std::error_code ec;
  // The link's target decides: a link named notes.txt may lead to a program.
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return std::nullopt;
  FileFacts facts;
  facts.name = target.filename().string();
  facts.regular = S_ISREG(info.st_mode);
  facts.executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  head_storage.clear();
  if (facts.regular) {
    // O_NONBLOCK keeps the open from hanging should the path have become a pipe since the stat.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      char bytes[16];
      const ssize_t n = ::read(fd, bytes, sizeof bytes);
      if (n > 0) head_storage.assign(bytes, static_cast<std::size_t>(n));
      ::close(fd);
    }
  }
  // Set after the last change to head_storage, since assigning to the string could leave an
  // earlier view dangling.
  facts.head = head_storage;
  return facts;
}

}  // namespace veldrane::shell
