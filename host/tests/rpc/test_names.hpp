#pragma once
// Readable names for table-driven cases: "crlf, lone lf" -> "crlf_lone_lf".

#include <cctype>
#include <string>

namespace veldrane::rpc::testing {

inline std::string case_name(const std::string& label) {
  std::string name;
  for (unsigned char c : label) {
    if (std::isalnum(c)) {
      name += static_cast<char>(c);
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

// For INSTANTIATE_TEST_SUITE_P over structs with a `name` field.
struct NameOfCase {
  template <class Info>
  std::string operator()(const Info& info) const {
    return case_name(info.param.name);
  }
};

}  // namespace veldrane::rpc::testing
