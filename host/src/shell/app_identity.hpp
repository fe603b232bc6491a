#pragma once
// Who the application is: fixed at build time.

#include <string_view>

namespace veldrane::shell {

inline constexpr std::string_view kProductName = "Veldrane";
inline constexpr std::string_view kAppIdentifier = "dev.veldrane.desktop";
// The version of this build (package.json's, read at build time); the updater
// compares release versions against it. Defined per executable (app_version.cpp),
// so a test build can carry another version without rebuilding the libraries.
std::string_view app_version();

// The built-in content is served from our own URI scheme; `'self'` in the
// content security policy and the access control both mean this origin.
inline constexpr std::string_view kAppScheme = "veldrane";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "veldrane://localhost";
inline constexpr std::string_view kStartPage = "veldrane://localhost/index.html";

}  // namespace veldrane::shell
