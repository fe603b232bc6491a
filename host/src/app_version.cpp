// The version this executable reports, given by the build (VELDRANE_APP_VERSION).

#include "shell/app_identity.hpp"

namespace veldrane::shell {

std::string_view app_version() { return VELDRANE_APP_VERSION; }

}  // namespace veldrane::shell
