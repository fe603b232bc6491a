// A host command's argument object, as the page sends it inside a bridge call:
// every reader either answers or records one clear error, never throws, and the
// bytes it decodes from base64 encode back to the text it was given.

#include "fuzz_check.hpp"
#include "shell/bridge_message.hpp"
#include "workspace/command_args.hpp"

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view text = fuzz::as_text(data, size);
  // The router parses only what passes this check; so does the harness.
  if (shell::check_bridge_message(text)) return 0;
  const Json args = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;

  workspace::CommandArgs reader(args);
  const std::string_view path = reader.text("path");
  const auto root = reader.optional_text("root");
  const std::uint32_t line = reader.u32("line");
  const auto column = reader.optional_u32("column");
  const std::string bytes = reader.bytes("data");
  if (!reader.ok()) {
    FUZZ_CHECK(!reader.error().empty());
    return 0;
  }
  FUZZ_CHECK(args.is_object());
  FUZZ_CHECK(path.find('\0') == std::string_view::npos && args["path"] == path);
  FUZZ_CHECK(root ? args["root"] == *root : !args.contains("root") || args["root"].is_null());
  FUZZ_CHECK(args["line"] == line);
  FUZZ_CHECK(column ? args["column"] == *column : !args.contains("column") || args["column"].is_null());
  if (args["data"].is_string()) {
    std::string given = args["data"].get<std::string>();
    std::string encoded = fuzz::encode_base64(bytes);
    // Padding is optional on the way in.
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    while (!given.empty() && given.back() == '=') given.pop_back();
    FUZZ_CHECK(encoded == given);
  } else if (args["data"].is_array()) {
    FUZZ_CHECK(bytes.size() == args["data"].size());
  }
  return 0;
}
