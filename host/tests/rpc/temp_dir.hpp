#pragma once
// A temporary folder for one test, removed with everything in it afterwards.

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace veldrane::rpc::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veldrane-rpc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Canonical, so paths compare equal to what getcwd reports.
    path_ = std::filesystem::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A file of exactly `size` bytes (sparse, so large sizes cost nothing).
  std::filesystem::path file(const std::filesystem::path& relative, std::uintmax_t size = 0,
                             bool executable = false) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    { std::ofstream(full, std::ios::binary); }
    std::filesystem::resize_file(full, size);
    if (executable) ::chmod(full.c_str(), 0755);
    return full;
  }

  std::filesystem::path folder(const std::filesystem::path& relative) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full);
    return full;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace veldrane::rpc::testing
