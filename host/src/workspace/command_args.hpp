#pragma once
// Reading a host command's argument object from the page. A missing or
// ill-typed argument is remembered with a clear text so the command can refuse
// to run before it does anything.

#include "shell/host_api.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::workspace {

class CommandArgs {
 public:
  explicit CommandArgs(const Json& args);

  // Each reader answers a neutral value once an error has been recorded. Texts
  // point into the argument object, which must outlive them. A NUL character
  // is refused unless allowed: the system would cut a path or argument there.
  std::string_view text(const char* name, bool allow_nul = false);
  std::optional<std::string_view> optional_text(const char* name);  // absent or null: nullopt
  std::uint32_t u32(const char* name);
  std::optional<std::uint32_t> optional_u32(const char* name);  // absent or null: nullopt
  std::string bytes(const char* name);  // base64 text, an array of byte values, or binary

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  const Json* find(const char* name, bool required);
  void fail(std::string message);

  const Json& args_;
  std::string error_;
};

}  // namespace veldrane::workspace
