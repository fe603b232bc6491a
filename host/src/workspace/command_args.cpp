/*
 * Reads typed values out of a command's JSON arguments and remembers the first problem met. Every
 * reader goes through find, which yields nothing once an error is recorded, so a command can read
 * all its arguments in a row and test ok() once before it acts. The neutral values returned after
 * an error mean nothing by themselves.
 */
#include "workspace/command_args.hpp"

#include "platform/base64.hpp"

#include <limits>

namespace veldrane::workspace {
namespace {

// Accepts 0 to 4294967295; -1, 4294967296 and any floating-point number, even 3.0, are refused.
// Unsigned values are tested first because is_number_integer is true for them too, and a very
// large one would not fit the signed read below.
bool fits_u32(const Json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    return n >= 0 && n <= std::numeric_limits<std::uint32_t>::max();
  }
  return false;
}

}  // namespace

CommandArgs::CommandArgs(const Json& args) : args_(args) {
  if (!args_.is_object()) fail("arguments must be an object");
}

// Only the first error is kept, so the text names the argument where reading went wrong.
void CommandArgs::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

// A null counts as absent only for an optional argument. For a required one it is returned as a
// value, and the reader then reports the wrong type instead of a missing argument.
const Json* CommandArgs::find(const char* name, bool required) {
  if (!ok()) return nullptr;
  auto it = args_.find(name);
  if (it == args_.end() || (!required && it->is_null())) {
    if (required) fail(std::string("missing argument \"") + name + "\"");
    return nullptr;
  }
  return &*it;
}

std::string_view CommandArgs::text(const char* name, bool allow_nul) {
  const Json* value = find(name, true);
  if (!value) return {};
  if (!value->is_string()) {
    fail(std::string("argument \"") + name + "\" must be a string");
    return {};
  }
  // Taken by reference, not copied, because the returned view has to point into the argument
  // object.
  const auto& text = value->get_ref<const std::string&>();
  if (!allow_nul && text.find('\0') != std::string::npos) {
    fail(std::string("argument \"") + name + "\" must not contain a NUL character");
    return {};
  }
  return text;
}

std::optional<std::string_view> CommandArgs::optional_text(const char* name) {
  const Json* value = find(name, false);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    fail(std::string("argument \"") + name + "\" must be a string or null");
    return std::nullopt;
  }
  return value->get_ref<const std::string&>();
}

std::uint32_t CommandArgs::u32(const char* name) {
  const Json* value = find(name, true);
  if (!value) return 0;
  if (!fits_u32(*value)) {
    fail(std::string("argument \"") + name + "\" must be an unsigned 32-bit integer");
    return 0;
  }
  // The range check has already ruled out negative numbers, so reading a signed value as unsigned
  // is exact.
  return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

std::optional<std::uint32_t> CommandArgs::optional_u32(const char* name) {
  const Json* value = find(name, false);
  if (!value) return std::nullopt;
  if (!fits_u32(*value)) {
    fail(std::string("argument \"") + name + "\" must be an unsigned 32-bit integer or null");
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

std::string CommandArgs::bytes(const char* name) {
  const Json* value = find(name, true);
  if (!value) return {};
  if (value->is_binary()) {
    const auto& binary = value->get_binary();
    return std::string(binary.begin(), binary.end());
  }
  if (value->is_string()) {
    if (auto decoded = platform::decode_base64(value->get_ref<const std::string&>())) return std::move(*decoded);
    fail(std::string("argument \"") + name + "\" must be base64 text");
    return {};
  }
  std::string out;
  if (value->is_array()) {
    out.reserve(value->size());
    for (const Json& element : *value) {
      // A bad element ends the loop early and leaves `out` shorter than the array: [1, 300, 2]
      // yields one byte out of three and is refused below. An empty array passes with 0 equal to
      // 0.
      if (!element.is_number_integer() || element.get<std::int64_t>() < 0 ||
          element.get<std::int64_t>() > 255) {
        break;
      }
      out.push_back(static_cast<char>(element.get<std::int64_t>()));
    }
    if (out.size() == value->size()) return out;
  }
  fail(std::string("argument \"") + name + "\" must be an array of byte values (0 to 255)");
  return {};
}

}  // namespace veldrane::workspace
