#include "shell/content_security_policy.hpp"

#include <array>

namespace veldrane::shell {

namespace {

// Our scheme stands where other shells name their asset: and ipc: schemes, and
// its origin where they name the local origin those schemes are exposed under.
constexpr std::string_view kSchemeSource = "veldrane:";
constexpr std::string_view kOriginSource = "veldrane://localhost";

constexpr std::array<std::string_view, 2> kScriptHashes{
    "'sha256-OQPRNgoZpG4EyXcCUJpXZActohQksBQ2x/cN2MLmlaQ='",
    "'sha256-nY4mHdRwT7PFMzdO/zP03TqsF0Pozx7IrNfsi1ma/HM='",
};

}  // namespace

const std::vector<CspDirective>& csp_directives() {
  static const std::vector<CspDirective> directives{
      {"default-src", {"'self'"}},
      {"img-src", {"'self'", "data:", kSchemeSource, kOriginSource}},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'"}},
      {"connect-src", {"'self'", kSchemeSource, kOriginSource}},
      // Nothing in the page needs these; closed, an injected <base>, form or plugin
      // object has nowhere to go.
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
      {"object-src", {"'none'"}},
  };
  return directives;
}

std::span<const std::string_view> csp_script_hashes() { return kScriptHashes; }

std::string assemble_csp(const std::vector<CspDirective>& directives,
                         std::span<const std::string_view> script_hashes) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (auto source : directive.sources) {
      out += ' ';
      out += source;
    }
    if (directive.name == "script-src") {
      for (auto hash : script_hashes) {
        out += ' ';
        out += hash;
      }
    }
  }
  return out;
}

const std::string& content_security_policy() {
  static const std::string policy = assemble_csp(csp_directives(), csp_script_hashes());
  return policy;
}

}  // namespace veldrane::shell
