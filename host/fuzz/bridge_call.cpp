// A bridge call from the page, as the router receives it: the size and nesting
// check before parsing, the parse, the access check and the framed answer.
// Whatever the text, the call is answered exactly once with a JSON object, and
// a text the check lets through never nests deeper than it allows.

#include "fuzz_check.hpp"
#include "shell/app_identity.hpp"
#include "shell/bridge_message.hpp"
#include "shell/call_router.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

using namespace veldrane;

namespace {

std::size_t depth_of(const Json& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
    return deepest + 1;
  }
  return 0;
}

const shell::CallRouter& router() {
  static const shell::CallRouter instance = [] {
    shell::CallRouter r;
    r.add_command("git_status", [](const Json& args) { return CommandResult::success(args); });
    r.add_command("rpc_kill", [](const Json& args) -> CommandResult {
      if (args.contains("throw")) throw std::runtime_error("handler failed");
      return CommandResult::failure("no agent");
    });
    // Answers now, later (after dispatch returns) or never (the reply is dropped).
    r.add_operation("app.getName", [](const Json& args, shell::Reply reply) {
      if (args.contains("now")) reply.ok("Veldrane");
    });
    return r;
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  if (size < 2) return 0;
  static constexpr std::array<std::string_view, 4> kOrigins{shell::kAppOrigin, "null", "https://example.com",
                                                            "veldrane://localhost.evil"};
  const std::string_view origin = kOrigins[data[0] % kOrigins.size()];
  const std::size_t deepest = data[1] % 80;
  const std::string_view text = fuzz::as_text(data + 2, size - 2);

  // The check with a small limit: when it lets the text through, the parse nests no deeper.
  const auto refused = shell::check_bridge_message(text, text.size(), deepest);
  if (refused) {
    FUZZ_CHECK(!refused->error.empty());
    FUZZ_CHECK(refused->id == shell::leading_call_id(text));
  } else {
    const Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_discarded()) FUZZ_CHECK(depth_of(parsed) <= deepest);
  }

  int answers = 0;
  std::string answer;
  router().dispatch(text, origin, [&](std::string json) {
    ++answers;
    answer = std::move(json);
  });
  FUZZ_CHECK(answers == 1);
  const auto framed = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(framed.is_object() && framed.contains("id") && framed["ok"].is_boolean());
  if (origin != shell::kAppOrigin) FUZZ_CHECK(framed["ok"] == false);
  if (framed["ok"] == false) FUZZ_CHECK(framed["error"].is_string() && !framed["error"].empty());
  return 0;
}
