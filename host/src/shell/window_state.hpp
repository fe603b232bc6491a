#pragma once
// The main window's state, kept across runs in ".window-state.json" under the
// application's configuration folder. The host writes it when the window closes
// or the application exits and reads it when the window is created.

#include "shell/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::shell {

struct WindowState {
  int width = 0;       // inner size of the restored (not maximized) window, logical pixels
  int height = 0;
  std::optional<int> x;  // outer position; none when it was never known
  std::optional<int> y;
  bool maximized = false;
  bool visible = true;
  bool decorated = false;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

// $XDG_CONFIG_HOME/dev.veldrane.desktop/.window-state.json (or ~/.config/...).
std::optional<std::filesystem::path> window_state_file();

// The state saved for `label`; none when the text is not a usable record.
std::optional<WindowState> parse_window_state(std::string_view text, std::string_view label);

// `existing` (the file's current text, possibly empty or corrupt) with the
// record for `label` replaced; other labels are kept when the text was valid.
std::string merge_window_state(std::string_view existing, std::string_view label, const WindowState& state);

// A missing, unreadable or corrupt file gives none: never fatal.
std::optional<WindowState> load_window_state(const std::filesystem::path& file, std::string_view label);

// Writes atomically (temporary file, then rename), creating the folder.
Result<bool> save_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state);

}  // namespace veldrane::shell
