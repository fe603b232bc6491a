/*
 * Pins down what the decoder accepts: padding may be left off, but padding that is given must be
 * exact, and refused input yields nullopt, not a partial result.
 */
#include "platform/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veldrane::platform {
namespace {

using namespace std::string_literals;

TEST(Base64, DecodesWithAndWithoutPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg", "foob"},
      {"Zm9vYmE", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"AP+A/w==", "\0\xff\x80\xff"s},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64(text), bytes) << text;
}

TEST(Base64, RefusesAnythingElse) {
  // "Zh==" fails for its leftover bits: h is 33, binary 100001, and the low four bits, unused by
  // the single byte, are not zero.
  for (const char* text : {"Z", "Zg=", "Zg===", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zh==", "Zm9=", "=Zm9",
                           "Zg==Zg==", "Zm9vY"}) {
    EXPECT_EQ(decode_base64(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace veldrane::platform
