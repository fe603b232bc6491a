/*
 * Reads the release manifest and picks one platform's package from it. read_manifest does the
 * parsing and shape checks for both entry points; parse_manifest keeps only the summary, while
 * package_for_platform goes on with the parsed document and relies on those checks for its
 * unguarded field access. The package's signature comes out well formed but not yet verified
 * against any package bytes.
 */
#include "update/release_manifest.hpp"

#include <nlohmann/json.hpp>

namespace veldrane::update {
namespace {

using json = nlohmann::json;

// Absent, null and non-text values all give nullopt, so the caller cannot tell them apart.
std::optional<std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only `text` is folded to lower case, so `prefix` must be given in lower case. The folding is
// plain ASCII and does not depend on the locale.
bool has_prefix_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Parses and checks the document; on success `document` holds it.
Result<ReleaseManifest> read_manifest(std::string_view json_text, json& document) {
  using R = Result<ReleaseManifest>;
  // With exceptions off, malformed input gives a discarded value, which the next line tests.
  document = json::parse(json_text.begin(), json_text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return R::failure("the release manifest is not JSON");
  if (!document.is_object()) return R::failure("the release manifest is not a JSON object");

  auto version = document.find("version");
  if (version == document.end() || !version->is_string()) return R::failure("the release manifest has no version");
  // Only a test: the manifest keeps the text as written, so a leading "v" stays in it.
  if (!parse_version(version->get_ref<const std::string&>())) {
    return R::failure("the release manifest's version is not a version: " + version->get<std::string>());
  }
  for (const char* key : {"notes", "pub_date"}) {
    auto it = document.find(key);
    // An explicit null is accepted and treated like a missing field.
    if (it != document.end() && !it->is_string() && !it->is_null()) {
      return R::failure(std::string("the release manifest's ") + key + " is not text");
    }
  }
  auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    return R::failure("the release manifest has no platforms");
  }
  for (const auto& [name, entry] : platforms->items()) {
    // The order matters: on a const object, operator[] requires the key to exist, so contains()
    // has to come first. Entries for other platforms are held to the same rule.
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string() || !entry.contains("signature") ||
        !entry["signature"].is_string()) {
      return R::failure("the release manifest's entry for " + name + " needs a url and a signature");
    }
  }
  ReleaseManifest manifest;
  manifest.version = version->get<std::string>();
  manifest.notes = optional_text(document, "notes");
  manifest.pub_date = optional_text(document, "pub_date");
  return R::success(std::move(manifest));
}

}  // namespace

// Settled by the compiler's target, not by the machine: a 32-bit x86 build on a 64-bit system
// still asks for "linux-i686".
std::string_view this_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-unknown";
#endif
}

bool is_fetchable_url(std::string_view url, bool allow_http) {
  std::string_view rest;
  if (has_prefix_ignoring_case(url, "https://")) {
    // 8 and, below, 7 are the lengths of the matched prefixes.
    rest = url.substr(8);
  } else if (allow_http && has_prefix_ignoring_case(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // A host must follow, and nothing in the address may be a control character or blank.
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
  // Unsigned, because with a signed char bytes from 0x80 up would be negative and fall under the
  // 0x20 limit; as it is, they pass.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

Result<ReleaseManifest> parse_manifest(std::string_view json_text) {
  json document;
  return read_manifest(json_text, document);
}

Result<ReleasePackage> package_for_platform(std::string_view json_text, std::string_view platform, bool allow_http) {
  using R = Result<ReleasePackage>;
  // Has to live to the end of the function: `platforms` and `entry` point into it.
  json document;
  auto manifest = read_manifest(json_text, document);
  if (!manifest) return R::failure(manifest.error());

  const auto& platforms = document["platforms"];
  // The name must match exactly, including case.
  auto entry = platforms.find(std::string(platform));
  if (entry == platforms.end()) {
    return R::failure("the release manifest offers nothing for " + std::string(platform));
  }
  ReleasePackage package;
  package.version = manifest->version;
  package.notes = manifest->notes;
  package.pub_date = manifest->pub_date;
  package.url = (*entry)["url"].get<std::string>();
  // Checked for the chosen platform only, so a bad address elsewhere in the manifest does not
  // block this one.
  if (!is_fetchable_url(package.url, allow_http)) {
    return R::failure("the release manifest's package address is not an https address: " + package.url);
  }
  // Decodes to the text of a whole signature file, whose signature lines are base64 once more and
  // are decoded by parse_signature.
  auto signature_text = decode_base64((*entry)["signature"].get_ref<const std::string&>());
  if (!signature_text) return R::failure("the release manifest's signature is not base64");
  auto signature = parse_signature(*signature_text);
  if (!signature) return R::failure("the release manifest's signature is malformed: " + signature.error());
  package.signature = std::move(signature.value());
  return R::success(std::move(package));
}

}  // namespace veldrane::update
