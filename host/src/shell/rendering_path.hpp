#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::shell {

// How the web view draws. Accelerated compositing is the engine's fast path on
// a GPU; without one its compositor runs in software and redraws the whole
// window for every frame, so there the engine's plain painting of what changed
// is several times cheaper.
enum class RenderingPath { Accelerated, Software };

struct RenderingFacts {
  /** A GPU render node (/dev/dri/renderD*) this user can open for reading and writing. */
  bool gpu_render_node = false;
  /** LIBGL_ALWAYS_SOFTWARE: Mesa told to render in software whatever the hardware. */
  bool gl_forced_software = false;
  /** VELDRANE_RENDERING: "software" or "gpu" to overrule the guess; anything else is ignored. */
  std::string_view requested;
  /**
   * Driven by WebDriver. Its screenshots wait for the engine to paint, and
   * painting without compositing sends nothing while the page is at rest, so
   * they would hang: automated sessions keep compositing unless asked.
   */
  bool automated = false;
};

RenderingPath choose_rendering_path(const RenderingFacts& facts);

/** Whether `dri_dir` holds a render node (renderD<n>) that can be opened read-write. */
bool has_usable_render_node(const std::string& dri_dir = "/dev/dri");

/** The facts of this machine and environment. */
RenderingFacts rendering_facts();

const char* to_string(RenderingPath path);

/**
 * Environment that spares the toolkit and the engine a GL set-up `path` never
 * uses: on the software path, GTK's GLX visuals and the engine's EGL display
 * (in the host and in the web process) each load the software rasteriser at
 * start. Nothing on the accelerated path.
 */
std::vector<std::pair<const char*, const char*>> rendering_environment(RenderingPath path);

/** Sets rendering_environment(path) where the user has not set it; returns the names it set. */
std::vector<std::string> apply_rendering_environment(RenderingPath path);

/**
 * Takes back what apply_rendering_environment set, once the toolkit and the
 * web process have read it: the agent and the commands it runs inherit the
 * host's environment, and a program of the user's must not start without GL.
 */
void clear_rendering_environment(const std::vector<std::string>& names);

}  // namespace veldrane::shell
