#pragma once
// "install.json" at the top of an installed copy: what it is and how it was
// installed. A copy unpacked from the release tarball replaces itself on update;
// one installed by the system package manager is left to it. A build run from
// its build folder has no such file and cannot replace itself.
//
//   {"product": "Veldrane", "version": "0.54.0", "platform": "linux-x86_64", "kind": "tarball"}

#include "update/status.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace veldrane::update {

inline constexpr std::string_view kInstallRecordName = "install.json";
// The program inside an install, relative to its top folder.
inline constexpr std::string_view kInstalledProgram = "bin/veldrane";

struct InstallRecord {
  std::string version;
  std::string platform;
  std::string kind;  // "tarball" or "deb"
};

// Pure: a fuzzing harness calls it directly.
Result<InstallRecord> parse_install_record(std::string_view json_text);

// How this copy may be updated.
enum class InstallMode {
  Self,    // a tarball install the user can write: the updater replaces it
  System,  // the system package manager's, or not writable: left alone
  None,    // not an installed copy (a build folder)
};

struct InstallSite {
  InstallMode mode = InstallMode::None;
  std::filesystem::path root;  // the install's top folder (Self and System)
};

// Where the running program is installed, from its executable's path: the top
// folder is the one above "bin" that holds install.json.
InstallSite locate_install(const std::filesystem::path& executable);

// The page's name for the mode: "self", "system" or "none".
std::string_view install_mode_name(InstallMode mode);

}  // namespace veldrane::update
