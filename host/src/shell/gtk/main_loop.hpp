#pragma once
// The one way onto the GTK main thread. Relay lines, watcher events, updater
// answers: everything another thread hands to the main loop goes through here.

#include <functional>

namespace veldrane::shell::gtk {

// Runs `task` on the main loop soon, at idle priority (input and drawing go
// first), after the tasks posted before it. Callable from any thread.
void post_to_main(std::function<void()> task);

}  // namespace veldrane::shell::gtk
