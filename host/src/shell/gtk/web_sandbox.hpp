#pragma once
// The web process sandbox (bubblewrap), where the system can run it.

namespace veldrane::shell::gtk {

// True when bubblewrap is installed and may create the namespaces the sandbox
// needs here (a container may forbid them, and the web process would then not
// start at all). Asked once, before the first web process.
bool web_sandbox_usable();

}  // namespace veldrane::shell::gtk
