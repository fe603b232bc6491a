#pragma once
// The main window as the application creates it at start.

#include <string_view>

namespace veldrane::shell {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int inner_width;   // logical pixels
  int inner_height;
  int min_width;     // no maximum
  int min_height;
  bool centered;
  bool decorated;    // false: the page draws its own title bar and window buttons
  bool shadow;
  bool resizable;
  bool minimizable;
  bool maximizable;
  bool closable;
  bool transparent;
  bool visible;
  bool focused;
  bool maximized;
  bool fullscreen;
  bool always_on_top;
  bool always_below;
  bool skip_taskbar;
};

inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .title = "Veldrane",
    .inner_width = 1024,
    .inner_height = 720,
    .min_width = 480,
    .min_height = 320,
    .centered = true,
    .decorated = false,
    .shadow = true,
    .resizable = true,
    .minimizable = true,
    .maximizable = true,
    .closable = true,
    .transparent = false,
    .visible = true,
    .focused = true,
    .maximized = false,
    .fullscreen = false,
    .always_on_top = false,
    .always_below = false,
    .skip_taskbar = false,
};

}  // namespace veldrane::shell
