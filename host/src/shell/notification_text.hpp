#pragma once
// Notification texts come from the agent's answers. Servers that announce
// "body-markup" read the body as markup (bold, links, images by path), so there it
// is escaped and shows as the plain text it is.

#include <string>
#include <string_view>

namespace veldrane::shell {

inline constexpr std::string_view kBodyMarkupCapability = "body-markup";

// & < > " ' as character references.
std::string escape_markup(std::string_view text);

}  // namespace veldrane::shell
