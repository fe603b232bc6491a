#pragma once
// How deeply a JSON text nests, found without parsing it. nlohmann's parser
// reads any depth, but copying or writing a value recurses once per level, so
// text from outside is held to a depth before it is parsed and kept.

#include <cstddef>
#include <string_view>

namespace veldrane::platform {

// Whether `text` opens more than `deepest` arrays or objects inside one another.
// Strings (and the brackets inside them) are skipped by JSON's rules; anything
// else malformed is left to the parser. One walk over the text, no recursion.
bool json_nests_deeper_than(std::string_view text, std::size_t deepest);

}  // namespace veldrane::platform
