#pragma once
// The Content-Security-Policy header sent with every piece of built-in content.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::shell {

struct CspDirective {
  std::string_view name;
  std::vector<std::string_view> sources;
};

// The page's policy, one directive per entry, in the order it is sent.
const std::vector<CspDirective>& csp_directives();

// The two inline-script hashes kept beside the content table; they join script-src.
std::span<const std::string_view> csp_script_hashes();

// Directives joined by "; ", sources by one blank, with the script hashes
// appended to the script-src sources.
std::string assemble_csp(const std::vector<CspDirective>& directives,
                         std::span<const std::string_view> script_hashes);

// The header value the shell serves.
const std::string& content_security_policy();

}  // namespace veldrane::shell
