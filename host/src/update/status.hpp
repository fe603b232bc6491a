#pragma once
// The outcome of an update step that yields nothing but may fail with a text.

#include "shell/result.hpp"

#include <variant>

namespace veldrane::update {

using shell::Result;
using Status = Result<std::monostate>;

inline Status succeeded() { return Status::success({}); }
inline Status failed(std::string error) { return Status::failure(std::move(error)); }

}  // namespace veldrane::update
