// Applies the stored theme and the platform marker before the first paint, so the window never
// flashes the wrong colours while the page's modules load. A classic script of its own because
// the page's policy runs no inline script. It follows src/theme.ts and src/platform.ts; their
// tests run this file against them.
(function () {
  var STYLE_THEME = { graphite: "dark", sandstone: "light", porcelain: "light", midnight: "dark" };
  var DEFAULT_STYLE = { dark: "graphite", light: "sandstone" };
  var has = function (map, key) {
    return typeof key === "string" && Object.prototype.hasOwnProperty.call(map, key);
  };
  var root = document.documentElement;
  var theme = null;
  var style = null;
  try {
    theme = localStorage.getItem("veldrane.theme");
    style = localStorage.getItem("veldrane.themeStyle");
  } catch (e) {
    // Unreadable storage: the base colours apply until the page starts.
  }
  if (has(STYLE_THEME, style)) {
    root.setAttribute("data-theme-style", style);
    root.setAttribute("data-theme", STYLE_THEME[style]);
  } else if (has(DEFAULT_STYLE, theme)) {
    root.setAttribute("data-theme", theme);
    root.setAttribute("data-theme-style", DEFAULT_STYLE[theme]);
  }
  var ua = (navigator && navigator.userAgent) || "";
  root.setAttribute("data-platform", /mac/i.test(ua) ? "macos" : /windows/i.test(ua) ? "windows" : "default");
})();
