#include "shell/gtk/content_request.hpp"

#include "shell/app_identity.hpp"

#include <glib.h>

namespace veldrane::shell::gtk {

std::optional<std::string> built_in_request_path(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return std::nullopt;
  // Only our own host: veldrane://anything-else/ is not the built-in content.
  const char* host = g_uri_get_host(parsed);
  std::optional<std::string> path;
  if (host && kAppHost == host) path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  return path;
}

}  // namespace veldrane::shell::gtk
