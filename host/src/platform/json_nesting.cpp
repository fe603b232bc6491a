/*
 * Walks the text once with a depth counter and an in-string flag, stopping at the first bracket
 * past the limit.
 */
#include "platform/json_nesting.hpp"

namespace veldrane::platform {

bool json_nests_deeper_than(std::string_view text, std::size_t deepest) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With deepest 2, "[[1]]" passes and the third bracket of "[[[" returns true.
      if (++depth > deepest) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace veldrane::platform
