#pragma once
// A release server for tests: a TestHttpServer publishing a signed manifest
// and its package, and the updater configuration that points at it.

#include "test_http_server.hpp"
#include "test_signer.hpp"
#include "update/updater_config.hpp"

#include <nlohmann/json.hpp>

namespace veldrane::update::testing {

class ReleaseServer {
 public:
  ReleaseServer() { init_http(); }

  TestHttpServer http;
  TestSigner signer;

  // Publishes `package` as release `version` at /latest.json and /package.tar.gz.
  void publish(const std::string& version, const std::string& package, const std::string& signature = "") {
    http.route("/package.tar.gz", {.body = package});
    http.route("/latest.json", {.body = manifest(version, signature.empty() ? signer.sign(package) : signature)});
  }

  std::string manifest(const std::string& version, const std::string& signature,
                       const std::string& platform = "linux-x86_64") const {
    return nlohmann::json{{"version", version},
                          {"notes", "notes of " + version},
                          {"pub_date", "2025-03-01T10:00:00Z"},
                          {"platforms",
                           {{platform, {{"url", http.url("/package.tar.gz")}, {"signature", base64(signature)}}}}}}
        .dump();
  }

  // Quick limits, so the slow cases take a fraction of a second.
  UpdaterConfig config(std::vector<std::string> endpoints = {}) const {
    UpdaterConfig config;
    config.endpoints = endpoints.empty() ? std::vector<std::string>{http.url("/latest.json")} : std::move(endpoints);
    config.pubkey = signer.public_key_setting();
    config.current_version = "0.53.0";
    config.platform = "linux-x86_64";
    config.fetch.allow_http = true;
    config.fetch.limits.connect_timeout_ms = 1000;
    config.fetch.limits.manifest_timeout_ms = 400;
    config.fetch.limits.stall_seconds = 1;
    config.fetch.limits.package_max_bytes = 1 << 20;
    config.fetch.limits.manifest_max_bytes = 64 << 10;
    return config;
  }
};

}  // namespace veldrane::update::testing
