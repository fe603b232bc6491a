#pragma once
// Every platform operation the page may call through the bridge, as
// "<facility>.<operation>". This table is the granted set: an operation that is
// not listed here is refused before any handler runs, whatever is registered.
// The page-side wrappers in src/host/ mirror these names.
//
// Sizes and positions are logical pixels. Nothing here resizes or moves the
// window, exits the process or touches the saved window state: those stay
// with the host.

#include <array>
#include <string_view>

namespace veldrane::shell {

struct FacilityOperation {
  std::string_view name;
  std::string_view args;    // the argument object the operation reads
  std::string_view answer;  // what it resolves to
};

inline constexpr std::array kFacilityOperations = std::to_array<FacilityOperation>({
    // application: read-only queries
    {"app.getName", "{}", "string"},
    {"app.getVersion", "{}", "string"},
    {"app.getIdentifier", "{}", "string"},
    {"app.getBundleType", "{}", "string | null"},
    {"app.getShellVersion", "{}", "string"},
    {"app.supportsMultipleWindows", "{}", "boolean"},

    // events: the page may broadcast to itself; listening is page-side
    {"event.emit", "{event, payload?}", "null"},
    {"event.emitTo", "{target, event, payload?}", "null"},

    // window: every read-only query
    {"window.title", "{}", "string"},
    {"window.theme", "{}", "\"light\" | \"dark\""},
    {"window.innerSize", "{}", "{width, height}"},
    {"window.outerSize", "{}", "{width, height}"},
    {"window.innerPosition", "{}", "{x, y}"},
    {"window.outerPosition", "{}", "{x, y}"},
    {"window.scaleFactor", "{}", "number"},
    {"window.currentMonitor", "{}", "Monitor | null"},
    {"window.primaryMonitor", "{}", "Monitor | null"},
    {"window.availableMonitors", "{}", "Monitor[]"},
    {"window.cursorPosition", "{}", "{x, y}"},
    {"window.isMaximized", "{}", "boolean"},
    {"window.isMinimized", "{}", "boolean"},
    {"window.isFullscreen", "{}", "boolean"},
    {"window.isFocused", "{}", "boolean"},
    {"window.isVisible", "{}", "boolean"},
    {"window.isEnabled", "{}", "boolean"},
    {"window.isDecorated", "{}", "boolean"},
    {"window.isResizable", "{}", "boolean"},
    {"window.isMinimizable", "{}", "boolean"},
    {"window.isMaximizable", "{}", "boolean"},
    {"window.isClosable", "{}", "boolean"},
    {"window.isAlwaysOnTop", "{}", "boolean"},
    // window: the actions of the page-drawn frame
    {"window.minimize", "{}", "null"},
    {"window.maximize", "{}", "null"},
    {"window.unmaximize", "{}", "null"},
    {"window.toggleMaximize", "{}", "null"},
    {"window.close", "{}", "null"},
    {"window.startDragging", "{}", "null"},

    // web view: read-only queries, the inspector, and a collection of the page's garbage
    {"webview.list", "{}", "[{label}]"},
    {"webview.position", "{}", "{x, y}"},
    {"webview.size", "{}", "{width, height}"},
    {"webview.toggleInspector", "{}", "null"},
    {"webview.collectGarbage", "{}", "null"},

    // dialogs
    {"dialog.open", "{directory?, multiple?, title?, defaultPath?, filters?}", "string | string[] | null"},
    {"dialog.save", "{title?, defaultPath?, filters?}", "string | null"},

    // desktop notifications
    {"notification.isPermissionGranted", "{}", "boolean"},
    {"notification.requestPermission", "{}", "\"granted\" | \"denied\""},
    {"notification.show", "{title, body?}", "null"},

    // opener
    {"opener.openUrl", "{url}", "null"},
    {"opener.openPath", "{path}", "null"},
    {"opener.revealItemInDir", "{path}", "null"},

    // process: restart only, never exit
    {"process.relaunch", "{}", "never answers on success"},

    // updater
    {"updater.check", "{}", "Update | null"},
    {"updater.download", "{}", "null"},
    {"updater.install", "{}", "null"},
    {"updater.downloadAndInstall", "{}", "null"},
});

// Host events the shell itself broadcasts (the host commands add "rpc:*").
inline constexpr std::string_view kWindowResizedEvent = "window:resized";  // {width, height, maximized}
inline constexpr std::string_view kWindowFocusEvent = "window:focus";      // {focused}
inline constexpr std::string_view kWindowMovedEvent = "window:moved";      // {x, y}
// Files dragged in from other programs: enter, leave, and the drop with the
// files' local paths and the drop point in the window.
inline constexpr std::string_view kWindowDragEnterEvent = "window:drag-enter";  // null
inline constexpr std::string_view kWindowDragLeaveEvent = "window:drag-leave";  // null
inline constexpr std::string_view kWindowDropEvent = "window:drop";              // {paths, x, y}

}  // namespace veldrane::shell
