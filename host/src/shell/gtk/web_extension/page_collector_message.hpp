#pragma once
// What the host and its web extension say to each other, and where the
// extension lives beside the program.

namespace veldrane::shell::gtk {

// Host to page: collect the garbage now. The extension answers with the same name.
inline constexpr const char* kCollectGarbageMessage = "veldrane.collect-garbage";

// The extensions folder, beside the executable.
inline constexpr const char* kWebExtensionsFolder = "web-extensions";

}  // namespace veldrane::shell::gtk
