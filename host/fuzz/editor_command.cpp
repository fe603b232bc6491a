// The editor command line from the settings, split into words like a shell
// would (without expanding anything), and the argument list built from it. The
// words, quoted back, split into the same words; a path can never be taken for
// an option.

#include "fuzz_check.hpp"
#include "workspace/editor_command.hpp"

using namespace veldrane;

namespace {

std::string single_quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view line = fuzz::as_text(data, size);
  const auto split = workspace::split_command_words(line);
  if (!split.error.empty()) {
    FUZZ_CHECK(split.words.empty());
    return 0;
  }
  std::string quoted;
  for (const auto& word : split.words) quoted += single_quoted(word) + " ";
  const auto again = workspace::split_command_words(quoted);
  FUZZ_CHECK(again.error.empty() && again.words == split.words);

  // The path is the input's last word (or an empty one), with and without a line.
  const std::string path = split.words.empty() ? std::string() : split.words.back();
  for (auto go_to : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(size)}) {
    const auto argv = workspace::editor_argv(split.words, path, go_to);
    FUZZ_CHECK(argv.size() == split.words.size() + (go_to ? 3 : 2));
    FUZZ_CHECK(std::equal(split.words.begin(), split.words.end(), argv.begin()));
    FUZZ_CHECK(argv[argv.size() - 2] == "--");
    FUZZ_CHECK(argv.back() == (go_to ? path + ":" + std::to_string(*go_to) : path));
  }
  return 0;
}
