/*
 * Turns a window's state into a JSON record filed under its label and back, and works out where
 * that file lives. Loading reads the text and hands it to the parser, which yields a state only if
 * both sizes are usable. Saving reads the file again, merges the one record into it and puts the
 * result in place through a temporary file. Bad text ends in defaults, no state or a fresh
 * document, while a failed write comes back as error text.
 */
#include "shell/window_state.hpp"

#include "platform/json_nesting.hpp"
#include "shell/app_identity.hpp"
#include "shell/window_config.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace veldrane::shell {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bigger than any screen; a larger number is a corrupt file, not a window.
constexpr int kMaxExtent = 100000;
// The file holds a record per window, two levels deep. Writing a document back
// recurses once per level, so a deeper one (a corrupt or hostile file) would
// overflow the stack when the window closes: it counts as corrupt instead.
constexpr std::size_t kDeepestStateFile = 64;

// The range is tested before the narrowing to int, so 3000000000 is refused rather than wrapped. A
// float such as 800.0 counts as absent; min and max themselves are accepted.
std::optional<int> int_field(const json& record, const char* key, int min, int max) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number_integer()) return std::nullopt;
  auto value = it->get<long long>();
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

bool bool_field(const json& record, const char* key, bool fallback) {
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

std::optional<fs::path> window_state_file() {
  fs::path base;
  // An empty or relative XDG_CONFIG_HOME is skipped as if it were unset, and HOME takes over.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && fs::path(config).is_absolute()) {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / std::string(kAppIdentifier) / std::string(kWindowStateFileName);
}

std::optional<WindowState> parse_window_state(std::string_view text, std::string_view label) {
  // With exceptions off, bad text gives a discarded value, which is not an object and so stops at
  // the next check.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto it = document.find(std::string(label));
  if (it == document.end() || !it->is_object()) return std::nullopt;
  const json& record = *it;
  auto width = int_field(record, "width", kMainWindow.min_width, kMaxExtent);
  auto height = int_field(record, "height", kMainWindow.min_height, kMaxExtent);
  if (!width || !height) return std::nullopt;
  WindowState state;
  state.width = *width;
  state.height = *height;
  state.x = int_field(record, "x", -kMaxExtent, kMaxExtent);
  state.y = int_field(record, "y", -kMaxExtent, kMaxExtent);
  // A position needs both coordinates: a usable x with a missing or out-of-range y is dropped too.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.maximized = bool_field(record, "maximized", false);
  state.visible = bool_field(record, "visible", true);
  state.decorated = bool_field(record, "decorated", kMainWindow.decorated);
  state.fullscreen = bool_field(record, "fullscreen", false);
  return state;
}

std::string merge_window_state(std::string_view existing, std::string_view label, const WindowState& state) {
  // The depth is measured on the raw text before anything is parsed. A document that is too deep
  // is replaced by an empty one, so the records of other labels go with it.
  json document = platform::json_nests_deeper_than(existing, kDeepestStateFile)
                      ? json::object()
                      : json::parse(existing, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) document = json::object();
  json record{{"width", state.width},         {"height", state.height},
              {"maximized", state.maximized}, {"visible", state.visible},
              {"decorated", state.decorated}, {"fullscreen", state.fullscreen}};
  // The record is built anew, so a state without a position also drops the one saved earlier.
  if (state.x && state.y) {
    record["x"] = *state.x;
    record["y"] = *state.y;
  }
  document[std::string(label)] = std::move(record);
  return document.dump(2) + "\n";
}

namespace {

std::optional<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // For an empty file this sets failbit on text, not on in, so the result is an empty string
  // rather than none.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace

std::optional<WindowState> load_window_state(const fs::path& file, std::string_view label) {
  auto text = read_file(file);
  if (!text) return std::nullopt;
  return parse_window_state(*text, label);
}

Result<bool> save_window_state(const fs::path& file, std::string_view label, const WindowState& state) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return Result<bool>::failure("mkdir failed: " + ec.message());
  auto text = merge_window_state(read_file(file).value_or(""), label, state);
  // Kept in the same folder as the target, because a rename cannot cross filesystems.
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test so that an error in writing buffered text, such as a full disk,
    // shows in the stream's state.
    out.flush();
    if (!out) {
      fs::remove(temporary, ec);
      return Result<bool>::failure("write: cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    // Copied first, because the removal below reuses ec and would overwrite the reason the rename
    // failed.
    auto message = ec.message();
    fs::remove(temporary, ec);
    return Result<bool>::failure("write: " + message);
  }
  return Result<bool>::success(true);
}

}  // namespace veldrane::shell
