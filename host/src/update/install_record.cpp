/*
 * Reads an install's JSON record and decides from it, together with the folder permissions, how
 * that copy may be updated. locate_install goes up from the executable to the top folder and
 * parses the record there. It answers None as soon as a step fails, so a malformed record looks
 * the same as no install at all.
 */
#include "update/install_record.hpp"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace veldrane::update {

Result<InstallRecord> parse_install_record(std::string_view json_text) {
  using R = Result<InstallRecord>;
  auto document = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) return R::failure("install.json is not a JSON object");
  InstallRecord record;
  // Each of the three must be a non-empty string, and the first that is not is named in the error.
  // Other keys are ignored.
  for (auto [key, field] : {std::pair{"version", &record.version}, std::pair{"platform", &record.platform},
                            std::pair{"kind", &record.kind}}) {
    auto it = document.find(key);
    if (it == document.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
      return R::failure(std::string("install.json has no ") + key);
    }
    *field = it->get<std::string>();
  }
  return R::success(std::move(record));
}

InstallSite locate_install(const std::filesystem::path& executable) {
  namespace fs = std::filesystem;
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") return {};
  const fs::path root = bin.parent_path();
  std::ifstream file(root / kInstallRecordName, std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  auto record = parse_install_record(text.str());
  if (!record) return {};

  // The swap renames the top folder inside its parent, so both must be writable;
  // a package manager's copy is never touched, not even by root.
  const bool writable = ::access(root.c_str(), W_OK) == 0 && ::access(root.parent_path().c_str(), W_OK) == 0;
  // A tarball copy in a place the user cannot write gets System too, but root is filled in either
  // way.
  return {record->kind == "tarball" && writable ? InstallMode::Self : InstallMode::System, root};
}

std::string_view install_mode_name(InstallMode mode) {
  switch (mode) {
    case InstallMode::Self:
      return "self";
    case InstallMode::System:
      return "system";
    // None shares the return below, which also gives a value outside the enum a name.
    case InstallMode::None:
      break;
  }
  return "none";
}

}  // namespace veldrane::update
