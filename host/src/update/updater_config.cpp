/*
 * Builds the updater's settings from the build's own values and the running version. When the
 * overrides are compiled in, environment variables may then replace the addresses and the key, so
 * they have to be read after the built-in values are set.
 */
#include "update/updater_config.hpp"

#include "update/release_manifest.hpp"

namespace veldrane::update {
namespace {

// Runs of blanks count as one separator: " a  b " gives "a" and "b". Unused when the overrides are
// compiled out, hence the attribute.
[[maybe_unused]] std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    // After trailing blanks `end` equals `i`, and no empty word is added.
    if (end > i) words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

bool overrides_honoured() {
#if VELDRANE_UPDATER_OVERRIDES
  return true;
#else
  return false;
#endif
}

UpdaterConfig updater_config(std::string_view current_version, [[maybe_unused]] const EnvLookup& env) {
  UpdaterConfig config;
  config.endpoints = built_in_endpoints();
  config.pubkey = std::string(built_in_pubkey());
  config.current_version = std::string(current_version);
  config.platform = std::string(this_platform());
  config.fetch.user_agent = "Veldrane/" + config.current_version;
#if VELDRANE_UPDATER_OVERRIDES
  // The variable's list replaces the built-in addresses; it is not added to them.
  if (const char* endpoints = env("VELDRANE_UPDATE_ENDPOINTS")) config.endpoints = split_blanks(endpoints);
  if (const char* pubkey = env("VELDRANE_UPDATE_PUBKEY")) config.pubkey = pubkey;
  config.fetch.allow_http = true;
#endif
  return config;
}

}  // namespace veldrane::update
