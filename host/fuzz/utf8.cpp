// The UTF-8 rules every text from outside passes: the validity check against a
// plain reference decoder, decoding, the lossy repair and trimming.

#include "fuzz_check.hpp"
#include "platform/utf8.hpp"

#include <string>

using namespace veldrane;

namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view bytes = fuzz::as_text(data, size);
  const bool valid = platform::is_valid_utf8(bytes);
  FUZZ_CHECK(valid == fuzz::reference_utf8(bytes));

  const std::string repaired = platform::utf8_lossy(bytes);
  FUZZ_CHECK(platform::is_valid_utf8(repaired));
  FUZZ_CHECK(valid ? repaired == bytes : repaired != bytes);
  FUZZ_CHECK(platform::utf8_lossy(repaired) == repaired);

  // Decoding valid text and encoding it again gives the same bytes.
  std::string encoded;
  for (std::size_t pos = 0; pos < repaired.size();) {
    const std::size_t before = pos;
    const char32_t c = platform::decode_utf8_at(repaired, pos);
    FUZZ_CHECK(pos > before && pos <= repaired.size());
    FUZZ_CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
    append_utf8(encoded, c);
  }
  FUZZ_CHECK(encoded == repaired);

  // Trimming gives a piece of the text, ends on no space, and a second trim changes nothing.
  const std::string_view trimmed = platform::trim_unicode_space(bytes);
  FUZZ_CHECK(trimmed.empty() || (trimmed.data() >= bytes.data() &&
                                 trimmed.data() + trimmed.size() <= bytes.data() + bytes.size()));
  FUZZ_CHECK(platform::trim_unicode_space(trimmed) == trimmed);
  return 0;
}
