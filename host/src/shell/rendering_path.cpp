#include "shell/rendering_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace veldrane::shell {

RenderingPath choose_rendering_path(const RenderingFacts& facts) {
  if (facts.requested == "software") return RenderingPath::Software;
  if (facts.requested == "gpu") return RenderingPath::Accelerated;
  if (facts.automated) return RenderingPath::Accelerated;
  // Without a render node there is no GPU for the web process to draw with
  // (virtual machines without 3D, remote displays, Xvfb): the GL it finds is a
  // software rasteriser.
  if (facts.gl_forced_software || !facts.gpu_render_node) return RenderingPath::Software;
  return RenderingPath::Accelerated;
}

bool has_usable_render_node(const std::string& dri_dir) {
  DIR* dir = opendir(dri_dir.c_str());
  if (!dir) return false;
  bool usable = false;
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.substr(0, 7) != "renderD") continue;
    int fd = open((dri_dir + "/" + entry->d_name).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      close(fd);
      usable = true;
      break;
    }
  }
  closedir(dir);
  return usable;
}

RenderingFacts rendering_facts() {
  RenderingFacts facts;
  facts.gpu_render_node = has_usable_render_node();
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  facts.gl_forced_software = forced && *forced && std::string_view(forced) != "0" && std::string_view(forced) != "false";
  const char* requested = std::getenv("VELDRANE_RENDERING");
  facts.requested = requested ? requested : "";
  return facts;
}

const char* to_string(RenderingPath path) { return path == RenderingPath::Software ? "software" : "gpu"; }

std::vector<std::pair<const char*, const char*>> rendering_environment(RenderingPath path) {
  if (path != RenderingPath::Software) return {};
  // Painting without compositing needs neither: the host draws the page's
  // bitmaps with cairo, and the web process paints on the CPU.
  return {{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
}

std::vector<std::string> apply_rendering_environment(RenderingPath path) {
  std::vector<std::string> set;
  for (const auto& [name, value] : rendering_environment(path)) {
    if (std::getenv(name) != nullptr) continue;
    setenv(name, value, /*overwrite=*/1);
    set.emplace_back(name);
  }
  return set;
}

void clear_rendering_environment(const std::vector<std::string>& names) {
  for (const auto& name : names) unsetenv(name.c_str());
}

}  // namespace veldrane::shell
