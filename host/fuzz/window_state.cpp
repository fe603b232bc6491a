// The window-state file, which any program of the user may have written: a
// record is read or refused, and writing a record into any text keeps the
// other windows' records (of a file nested no deeper than the host writes) and reads back as written.

#include "fuzz_check.hpp"
#include "platform/json_nesting.hpp"
#include "shell/window_state.hpp"

#include <nlohmann/json.hpp>

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  if (size < 1) return 0;
  // The first byte says how long the label is; the file's text follows it.
  const std::string_view input = fuzz::as_text(data + 1, size - 1);
  const std::string_view label = input.substr(0, std::min<std::size_t>(data[0] % 16, input.size()));
  const std::string_view text = input.substr(label.size());

  const auto state = shell::parse_window_state(text, label);
  if (state) {
    FUZZ_CHECK(state->width >= 480 && state->width <= 100000);
    FUZZ_CHECK(state->height >= 320 && state->height <= 100000);
    FUZZ_CHECK(state->x.has_value() == state->y.has_value());
  }

  shell::WindowState written = state.value_or(shell::WindowState{800, 600, 10, -20, true, true, false, false});
  std::string merged;
  try {
    merged = shell::merge_window_state(text, label, written);
  } catch (const nlohmann::json::exception&) {
    return 0;  // a label that is not UTF-8 cannot be a JSON key; the host's labels are fixed words
  }
  FUZZ_CHECK(shell::parse_window_state(merged, label) == written);

  // A file nested deeper than the host ever writes counts as corrupt, and is replaced whole.
  if (platform::json_nests_deeper_than(text, 64)) return 0;
  const auto before = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (before.is_object()) {
    const auto after = nlohmann::json::parse(merged);
    for (const auto& [key, value] : before.items()) {
      if (key != label) FUZZ_CHECK(after.contains(key) && after[key] == value);
    }
  }
  return 0;
}
