#pragma once
// The minisign tool (Debian's package "minisign"), run for real: key pairs and
// signatures made by it, read back as files.

#include "platform/run_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace veldrane::update::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A key pair made by `minisign -G` in `folder` (no password).
struct MinisignToolKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;

  static MinisignToolKey generate(const std::filesystem::path& folder, const std::string& name) {
    MinisignToolKey key{folder / (name + ".pub"), folder / (name + ".key")};
    std::filesystem::create_directories(folder);
    auto run = platform::run_command(
        {"minisign", "-G", "-f", "-W", "-p", key.public_file.string(), "-s", key.secret_file.string()});
    EXPECT_TRUE(run.succeeded()) << "minisign -G failed (is Debian's minisign installed? scripts/setup.sh installs it): "
                                 << run.spawn_error << run.err;
    return key;
  }

  // Signs `file` and answers the signature file's text; `legacy` asks for the
  // non-prehashed form.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "") const {
    const auto signature = std::filesystem::path(file.string() + ".minisig");
    std::vector<std::string> argv{"minisign", "-S", "-W", "-s", secret_file.string(), "-m", file.string(),
                                  "-x",       signature.string()};
    if (legacy) argv.push_back("-l");
    if (!trusted_comment.empty()) {
      argv.push_back("-t");
      argv.push_back(trusted_comment);
    }
    auto run = platform::run_command(argv);
    EXPECT_TRUE(run.succeeded()) << "minisign -S failed: " << run.spawn_error << run.err;
    return read_file(signature);
  }
};

}  // namespace veldrane::update::testing
