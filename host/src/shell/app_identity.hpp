#pragma once
// Who the application is: fixed at build time.

#include <string_view>

namespace veldrane::shell {

inline constexpr std::string_view kProductName = "Veldrane";
inline constexpr std::string_view kAppIdentifier = "dev.veldrane.desktop";
// The updater compares release versions against this one.
inline constexpr std::string_view kAppVersion = "0.53.0";

// The built-in content is served from our own URI scheme; `'self'` in the
// content security policy and the access control both mean this origin.
inline constexpr std::string_view kAppScheme = "veldrane";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "veldrane://localhost";
inline constexpr std::string_view kStartPage = "veldrane://localhost/index.html";

}  // namespace veldrane::shell
