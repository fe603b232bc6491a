/*
 * Checks the JSON texts that carry a line of output and an exit code. Most cases parse the payload
 * back and compare, which proves that nothing is lost whatever escapes were used, while a few
 * exact texts pin the shape of the object.
 */
#include "rpc/event_payload.hpp"

#include "shell/host_api.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace veldrane::rpc {
namespace {

// Throws when the payload is not JSON or has no string under "data", which fails the calling test.
std::string parsed_data(const std::string& payload) { return Json::parse(payload).at("data").get<std::string>(); }

TEST(LinePayload, EveryControlCharacterAndJsonMetacharacterRoundTrips) {
  std::string line;
  // Starts at zero, so the line also holds a NUL byte; it is built character by character because
  // a C string literal would end there.
  for (int c = 0; c < 0x20; ++c) line += static_cast<char>(c);
  line += "\"\\/ \x7F h\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80 </script>";
  EXPECT_EQ(parsed_data(line_payload(line)), line);
}

TEST(LinePayload, ShapeIsOneObjectWithData) {
  EXPECT_EQ(line_payload(""), R"({"data":""})");
  EXPECT_EQ(line_payload("{\"type\":\"x\"}"), R"({"data":"{\"type\":\"x\"}"})");
  // A tab has a short escape in JSON, while 0x01 needs the four-digit form.
  EXPECT_EQ(line_payload("a\tb\x01"), R"({"data":"a\tb\u0001"})");
}

// Property: any valid UTF-8 text survives the payload unchanged.
TEST(LinePayload, RandomValidTextRoundTrips) {
  // The fixed seed repeats the same sequence of numbers on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(20240611);
  auto append_utf8 = [](std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  std::uniform_int_distribution<int> length(0, 64);
  // Picks the encoded length first, so one- to four-byte characters are equally likely. A draw
  // over all code points would give almost only long ones.
  std::uniform_int_distribution<int> kind(0, 3);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    for (int i = length(rng); i > 0; --i) {
      char32_t cp;
      switch (kind(rng)) {
        case 0: cp = std::uniform_int_distribution<char32_t>(0, 0x7F)(rng); break;
        case 1: cp = std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(rng); break;
        case 2: cp = std::uniform_int_distribution<char32_t>(0x800, 0xFFFF)(rng); break;
        default: cp = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(rng); break;
      }
      // Surrogates have no valid UTF-8 form, so they are swapped for U+FFFD to keep the text
      // valid.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      append_utf8(line, cp);
    }
    ASSERT_EQ(parsed_data(line_payload(line)), line) << "round " << round;
  }
}

TEST(ExitPayload, CarriesTheSignedCode) {
  EXPECT_EQ(Json::parse(exit_payload(3)).at("code"), 3);
  EXPECT_EQ(Json::parse(exit_payload(std::numeric_limits<std::int32_t>::min())).at("code"),
            std::numeric_limits<std::int32_t>::min());
  // 0xC0000005 is 3221225477; less 2^32 that is -1073741819, so the code must be written as
  // signed.
  EXPECT_EQ(Json::parse(exit_payload(static_cast<std::int32_t>(std::uint32_t{0xC0000005}))).at("code"), -1073741819);
}

}  // namespace
}  // namespace veldrane::rpc
