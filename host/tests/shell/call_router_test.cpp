#include "shell/bridge_message.hpp"
#include "shell/call_router.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <stdexcept>

namespace veldrane::shell {
namespace {

constexpr std::string_view kApp = "veldrane://localhost";

class CallRouterTest : public testing::Test {
 protected:
  // The parsed answer, and how often the router answered.
  Json call(std::string_view text, std::string_view origin = kApp) {
    answers_ = 0;
    Json answer;
    router_.dispatch(text, origin, [&](std::string a) {
      ++answers_;
      answer = Json::parse(a);
    });
    return answer;
  }
  CallRouter router_;
  int answers_ = 0;
};

TEST_F(CallRouterTest, RunsHostCommandsWithTheirArguments) {
  router_.add_command("rpc_send", [](const Json& args) {
    return args.contains("line") ? CommandResult::success(args["line"]) : CommandResult::failure("no line");
  });
  EXPECT_EQ(call(R"({"id":1,"name":"rpc_send","args":{"line":"hi"}})"),
            (Json{{"id", 1}, {"ok", true}, {"value", "hi"}}));
  EXPECT_EQ(call(R"({"id":2,"name":"rpc_send","args":{}})"),
            (Json{{"id", 2}, {"ok", false}, {"error", "no line"}}));
  // Missing or null arguments are an empty object.
  EXPECT_EQ(call(R"({"id":3,"name":"rpc_send"})")["error"], "no line");
  EXPECT_EQ(call(R"({"id":4,"name":"rpc_send","args":null})")["error"], "no line");
  EXPECT_EQ(answers_, 1);
}

TEST_F(CallRouterTest, RefusesBeforeAnyHandlerRuns) {
  bool ran = false;
  router_.add_operation("window.setSize", [&](const Json&, Reply reply) {
    ran = true;
    reply.ok();
  });
  router_.add_command("rpc_spawn", [&](const Json&) {
    ran = true;
    return CommandResult::success();
  });
  EXPECT_EQ(call(R"({"id":5,"name":"window.setSize","args":{"width":10}})")["error"], "window.setSize not allowed");
  EXPECT_EQ(call(R"({"id":6,"name":"process.exit"})")["error"], "process.exit not allowed");
  EXPECT_EQ(call(R"({"id":7,"name":"rpc_spawn"})", "https://evil.example")["error"],
            "call refused: origin https://evil.example is not the built-in content");
  EXPECT_FALSE(ran);
}

TEST_F(CallRouterTest, AnswersMalformedCallsWithoutRunningAnything) {
  struct Case {
    std::string_view text;
    Json id;
    std::string error;
  };
  for (const auto& [text, id, error] :
       {Case{"", nullptr, "malformed call"}, Case{"not json", nullptr, "malformed call"},
        Case{"[1,2]", nullptr, "malformed call"}, Case{R"({"id":9})", 9, "malformed call"},
        Case{R"({"id":"x","name":42})", "x", "malformed call"},
        Case{R"({"id":10,"name":"app.getName","args":[1]})", 10, "app.getName: arguments must be an object"}}) {
    auto answer = call(text);
    EXPECT_EQ(answer["id"], id) << text;
    EXPECT_EQ(answer["ok"], false) << text;
    EXPECT_EQ(answer["error"], error) << text;
    EXPECT_EQ(answers_, 1);
  }
}

TEST_F(CallRouterTest, AGrantedButUnregisteredOperationSaysSo) {
  EXPECT_EQ(call(R"({"id":1,"name":"dialog.open"})")["error"], "dialog.open is not available in this build");
}

TEST_F(CallRouterTest, LaterAnswersStillComeExactlyOnce) {
  std::optional<Reply> held;
  router_.add_operation("dialog.open", [&](const Json&, Reply reply) { held.emplace(std::move(reply)); });
  int answers = 0;
  std::string last;
  router_.dispatch(R"({"id":11,"name":"dialog.open"})", kApp, [&](std::string a) {
    ++answers;
    last = a;
  });
  EXPECT_EQ(answers, 0);
  held->ok("/tmp/chosen");
  held->ok("/tmp/again");  // ignored
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Json::parse(last)["value"], "/tmp/chosen");
}

TEST_F(CallRouterTest, ADroppedOrThrowingHandlerStillAnswers) {
  router_.add_operation("dialog.save", [](const Json&, Reply) {});  // forgets to answer
  router_.add_operation("opener.openUrl", [](const Json&, Reply) { throw std::runtime_error("boom"); });
  router_.add_command("git_status", [](const Json& args) -> CommandResult {
    return CommandResult::success(args.at("root"));  // throws on a missing key
  });
  EXPECT_EQ(call(R"({"id":1,"name":"dialog.save"})")["error"], "the host dropped the call without an answer");
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(call(R"({"id":2,"name":"opener.openUrl"})")["ok"], false);
  EXPECT_EQ(answers_, 1);
  auto answer = call(R"({"id":3,"name":"git_status"})");
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"].get<std::string>().rfind("git_status: ", 0), 0u);
  EXPECT_EQ(answers_, 1);
}

TEST(Reply, MovingKeepsASingleAnswer) {
  int answers = 0;
  {
    Reply first([&](CommandResult) { ++answers; });
    Reply second(std::move(first));
    first.ok();  // moved-from: nothing to answer
    EXPECT_EQ(answers, 0);
    Reply third([&](CommandResult r) { answers += r.ok ? 100 : 10; });
    third = std::move(second);  // the replaced reply answers (as dropped) before taking over
    EXPECT_EQ(answers, 10);
  }
  EXPECT_EQ(answers, 11);  // the survivor, dropped at scope end
}

// 100,000 levels of nesting in 200 KB: one clear error answer for the waiting call,
// no handler run, and no overflowed stack. Run in a child process, where a crash
// shows as a failed exit instead of taking the suite down.
TEST(CallRouterLimits, DeepNestingIsRefusedBeforeParsing) {
  const std::string deep = R"({"id":8,"name":"rpc_send","args":{"line":)" + std::string(100'000, '[') +
                           std::string(100'000, ']') + "}}";
  EXPECT_EXIT(
      {
        CallRouter router;
        bool ran = false;
        router.add_command("rpc_send", [&](const Json&) {
          ran = true;
          return CommandResult::success();
        });
        std::string answer;
        int answers = 0;
        router.dispatch(deep, kApp, [&](std::string a) {
          answer = std::move(a);
          ++answers;
        });
        const bool clear = answers == 1 && !ran &&
                           Json::parse(answer) == Json{{"id", 8},
                                                       {"ok", false},
                                                       {"error", "malformed call: nested deeper than 64 levels"}};
        std::exit(clear ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct MessageCase {
  const char* name;
  std::string text;
  std::optional<std::string> error;  // none: within the limits
  std::optional<long long> id;
};

TEST(BridgeMessage, LimitsAreCheckedOnTheTextAlone) {
  const MessageCase cases[] = {
      {"a usual call", R"({"id":1,"name":"x","args":{"a":[1,{"b":[]}]}})", std::nullopt, std::nullopt},
      {"exactly four levels", R"({"id":2,"a":[[[]]]})", std::nullopt, std::nullopt},
      {"five levels", R"({"id":3,"a":[[[[]]]]})", "malformed call: nested deeper than 4 levels", 3},
      {"brackets inside strings do not count", R"({"id":4,"a":"[[[[[[{{{{","b":"\"[[[[[["})", std::nullopt,
       std::nullopt},
      {"an escaped quote does not end the string", R"({"a":"\"[[[[[","id":5})", std::nullopt, std::nullopt},
      {"without a leading id the answer has none", R"({"name":"x","id":6,"a":[[[[[]]]]]})",
       "malformed call: nested deeper than 4 levels", std::nullopt},
      {"too large", R"({"id":7,"a":")" + std::string(100, 'x') + ""}", "malformed call: larger than 64 bytes", 7},
      {"unbalanced is left to the parser", "]]]]]]]]{", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto refused = check_bridge_message(c.text, /*longest=*/64, /*deepest=*/4);
    if (!c.error) {
      EXPECT_FALSE(refused) << c.name;
      continue;
    }
    ASSERT_TRUE(refused) << c.name;
    EXPECT_EQ(refused->error, *c.error) << c.name;
    EXPECT_EQ(refused->id, c.id) << c.name;
  }
}

}  // namespace
}  // namespace veldrane::shell
