// Every way a release can be bad that the updater must refuse, tried in turn:
// each bit of a real minisign signature (both forms), of its trusted comment and
// of a small package flipped, the signature file's text flipped, and the bad
// servers and manifests, through the whole updater with an install to protect.
// Prints the size of the corpus; every case must be refused.

#include "../rpc/recording_sink.hpp"
#include "../rpc/temp_dir.hpp"
#include "minisign_tool.hpp"
#include "release_server.hpp"
#include "test_main_loop.hpp"
#include "test_tarball.hpp"
#include "update/minisign.hpp"
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace veldrane::update {
namespace {

namespace fs = std::filesystem;
using rpc::testing::TempDir;
using std::chrono::milliseconds;
using testing::base64;
using testing::MinisignToolKey;
using testing::read_file;

// The span borrows the text's storage instead of copying it, so the string must outlive it;
// `refused` uses it up within a single call.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Tallies cases; names the ones that were not refused.
struct Corpus {
  // Counts refused and accepted cases alike, so the number refused is `cases` minus the size of
  // `accepted`.
  std::size_t cases = 0;
  std::vector<std::string> accepted;

  // Records the outcome instead of asserting it, so one accepted mutation does not end the run and
  // the test can report the total with the first offender.
  void expect_refused(const std::string& name, bool refused) {
    ++cases;
    if (!refused) accepted.push_back(name);
  }
  // Each single-bit change of `bytes`, handed to `refused` in turn.
  void flip_every_bit(const std::string& what, const std::string& bytes,
                      const std::function<bool(const std::string&)>& refused) {
    // Adds eight cases for each byte, so 256 bytes give 2048; empty input adds none and would pass
    // unnoticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        // A fresh copy for each bit keeps the mutations from adding up: the text handed over
        // differs from the original in exactly one bit.
        std::string mutated = bytes;
        // Bit 1 of 'A' (0x41) gives 0x43, 'C'. The xor works on int, hence the cast back to char.
        mutated[i] = static_cast<char>(mutated[i] ^ (1 << bit));
        expect_refused(what + " byte " + std::to_string(i) + " bit " + std::to_string(bit), refused(mutated));
      }
    }
  }
};

// A signature file taken apart so that one piece can be altered and the rest put back unchanged.
// The two signatures are held as decoded bytes, so a flip there changes signature bits and not
// base64 spelling; the two comments are held as text.
struct SignatureParts {
  std::string untrusted_line, signature_line, trusted_comment, global_signature;

  static SignatureParts of(const std::string& text) {
    SignatureParts parts;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only lines ended by a newline are collected: "a\nb\n" gives "a" and "b", while a last line
    // without its newline would be dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    // `at` throws when there are fewer than four lines, so an unexpected file ends the test
    // instead of reading out of range.
    parts.untrusted_line = lines.at(0);
    parts.signature_line = decode_base64(lines.at(1)).value();
    // Cuts off the 17 characters of the prefix by length, without comparing them; `text` puts the
    // same prefix back.
    parts.trusted_comment = lines.at(2).substr(std::string_view("trusted comment: ").size());
    parts.global_signature = decode_base64(lines.at(3)).value();
    return parts;
  }
  // The reverse of `of`: encodes the two signatures again, so altered bytes arrive as well-formed
  // base64 and must be caught by what they say, not by how they are spelled.
  std::string text() const {
    return untrusted_line + "\n" + base64(signature_line) + "\ntrusted comment: " + trusted_comment + "\n" +
           base64(global_signature) + "\n";
  }
};

// A signature that cannot be parsed counts as refused just like one that does not verify. The
// parse result is tested first because `*signature` may be read only when it holds a value.
bool refused(const MinisignPublicKey& key, const std::string& signature_text, const std::string& package) {
  auto signature = parse_signature(signature_text);
  return !signature || !verify_signature(key, *signature, bytes_of(package));
}

// Takes one real key pair through both signature forms. For each form it flips the decoded
// signature, the global signature, the trusted comment, the package and finally the raw file text,
// while the other inputs stay as the tool made them.
TEST(MutationCorpus, EveryAlteredSignatureCommentOrPackageIsRefused) {
  TempDir dir;
  const auto tool_key = MinisignToolKey::generate(dir.path(), "release");
  const auto key = parse_public_key(read_file(tool_key.public_file)).value();
  std::string package(256, '\0');
  // Since 37 is odd, the 256 bytes take each value exactly once: 11, 48, 85 and so on, wrapping at
  // 256, so that index 7 gives 270, stored as 14.
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 37 + 11);
  // The tool signs a file, whereas the flips work on the string in memory; both must hold the same
  // bytes.
  testing::write_file(dir.path() / "package.tar.gz", package);

  Corpus corpus;
  for (bool legacy : {false, true}) {
    const std::string form = legacy ? "legacy " : "pre-hashed ";
    const std::string signature =
        tool_key.sign(dir.path() / "package.tar.gz", legacy, "timestamp:1735689600\tfile:veldrane-0.54.0.tar.gz");
    // Without this check, a wrong key or a parser that refuses whatever it gets would make the
    // whole corpus pass.
    ASSERT_FALSE(refused(key, signature, package)) << "the unaltered " << form << "signature must verify";
    const auto parts = SignatureParts::of(signature);

    // `parts` is copied within the callback, so the trusted comment and global signature stay
    // genuine and only the signature line is wrong.
    corpus.flip_every_bit(form + "signature", parts.signature_line, [&](const std::string& mutated) {
      auto altered = parts;
      altered.signature_line = mutated;
      return refused(key, altered.text(), package);
    });
    corpus.flip_every_bit(form + "global signature", parts.global_signature, [&](const std::string& mutated) {
      auto altered = parts;
      altered.global_signature = mutated;
      return refused(key, altered.text(), package);
    });
    // The package still matches its own signature here, so the refusal has to come from the global
    // signature, which covers the trusted comment.
    corpus.flip_every_bit(form + "trusted comment", parts.trusted_comment, [&](const std::string& mutated) {
      auto altered = parts;
      altered.trusted_comment = mutated;
      return refused(key, altered.text(), package);
    });
    // The signature text stays genuine and the package changes: 2048 cases for each form.
    corpus.flip_every_bit(form + "package", package,
                          [&](const std::string& mutated) { return refused(key, signature, mutated); });
    // The file as text, after its untrusted comment (which nothing signs).
    const std::size_t signed_from = signature.find('\n') + 1;
    // These flips also reach line ends, the "trusted comment: " prefix and base64 characters. The
    // 64-byte global signature ends in a character with four spare bits, so turning a final 'A'
    // into 'C' leaves the decoded bytes equal; it is refused only if the decoder checks those
    // spare bits.
    corpus.flip_every_bit(form + "signature file", signature.substr(signed_from), [&](const std::string& mutated) {
      return refused(key, signature.substr(0, signed_from) + mutated, package);
    });
  }
  std::printf("[ corpus   ] %zu single-bit mutations of signatures, trusted comments and a package: %zu refused\n",
              corpus.cases, corpus.cases - corpus.accepted.size());
  // The message is built only when the expectation fails, so `front` is not called on an empty
  // list.
  EXPECT_TRUE(corpus.accepted.empty()) << corpus.accepted.size() << " accepted, the first: " << corpus.accepted.front();
}

// A release server and an install the updater must leave alone.
class BadReleases : public ::testing::Test {
 protected:
  // Lays out an install of version 0.53.0 in a folder of its own under `apps`, so that anything
  // left beside it can be counted, and builds the 0.54.0 package the cases vary.
  void SetUp() override {
    root_ = dir_.folder("apps/veldrane");
    testing::write_file(root_ / "install.json",
                        R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": "tarball"})");
    testing::write_file(root_ / "bin/veldrane", "old program");
    fs::permissions(root_ / "bin/veldrane", fs::perms(0755));
    package_ = testing::make_tarball(testing::release_entries("0.54.0"));
  }

  // Checks and, when something is offered, downloads and installs; answers the
  // first error, or none when the install was replaced.
  std::optional<std::string> try_update(const UpdaterConfig& config) {
    // A new updater for each attempt, so no offer carries over from the previous case. `check` has
    // to come first: `download_and_install` is given no release and relies on the one found
    // before.
    Updater updater(config, {InstallMode::Self, root_}, events_, loop_.poster());
    testing::Answer checked;
    updater.check(checked.reply());
    EXPECT_TRUE(loop_.run_until([&] { return checked.result.has_value(); }));
    if (!checked.ok()) return "check: " + checked.error();
    // A null value is a successful check with nothing to offer. It is turned into text so that the
    // cases with a version that is not newer can expect it like an error.
    if (checked.result->value.is_null()) return "no newer release";
    testing::Answer installed;
    updater.download_and_install(installed.reply());
    EXPECT_TRUE(loop_.run_until([&] { return installed.result.has_value(); }));
    if (!installed.ok()) return installed.error();
    return std::nullopt;
  }

  // The old program must still be there and its folder must be the only entry in the parent; a
  // staging or backup folder left beside it would make the count 2.
  bool untouched() {
    std::size_t beside = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_.parent_path())) ++beside;
    return read_file(root_ / "bin/veldrane") == "old program" && beside == 1;
  }

  // Declared first and so destroyed last, after the server and the loop.
  TempDir dir_;
  fs::path root_;
  std::string package_;
  testing::ReleaseServer server_;
  rpc::testing::RecordingSink events_;
  testing::MainLoop loop_;
};

// Runs the bad releases one after another against the same install, and compares the reason as
// well as the refusal, so a case refused for an unrelated cause fails.
TEST_F(BadReleases, EveryBadReleaseOrServerIsRefusedAndNothingIsReplaced) {
  using testing::Scripted;
  const auto& signer = server_.signer;
  const testing::TestSigner stranger;
  std::string one_byte = package_;
  one_byte[one_byte.size() / 3] ^= 0x04;
  std::string comment_altered = signer.sign(package_);
  // "timestamp:" is 10 characters long, so this overwrites the first digit of the time and keeps
  // the length; the signature over the package itself still holds.
  comment_altered.replace(comment_altered.find("timestamp:") + 10, 1, "9");
  auto manifest_json = [&](const std::string& version, const std::string& signature) {
    return server_.manifest(version, signature);
  };
  const std::string good_manifest = manifest_json("0.54.0", signer.sign(package_));

  struct Case {
    const char* name;
    std::string manifest;
    Scripted package;
    std::string reason;
  };
  // Each case spoils one thing: where the manifest is bad the package is the good one, and the
  // other way round. The 0.52.0 tarball carries a genuine signature, so only the version inside
  // gives it away. Version 0.9.0 is older than 0.53.0 by number, though it would sort after it as
  // text.
  const std::vector<Case> cases = {
      {"signed with another key", manifest_json("0.54.0", stranger.sign(package_)), {.body = package_},
       "signed with another key"},
      {"another key posing with the key id", manifest_json("0.54.0", stranger.with_key_id_of(signer).sign(package_)),
       {.body = package_}, "does not verify"},
      {"trusted comment altered", manifest_json("0.54.0", comment_altered), {.body = package_}, "trusted comment"},
      {"package altered by one byte", good_manifest, {.body = one_byte}, "does not verify"},
      {"package signed for another file", manifest_json("0.54.0", signer.sign(package_ + " ")), {.body = package_},
       "does not verify"},
      {"an older release signed as new", manifest_json("0.54.0", signer.sign(testing::make_tarball(
                                                                     testing::release_entries("0.52.0")))),
       {.body = testing::make_tarball(testing::release_entries("0.52.0"))}, "holds version 0.52.0"},
      {"manifest malformed", "{\"version\": \"0.54.0\", \"platforms\": ", {.body = package_}, "not JSON"},
      {"manifest of another shape", "{\"name\": \"veldrane\"}", {.body = package_}, "no version"},
      {"manifest lacking this platform", server_.manifest("0.54.0", signer.sign(package_), "windows-x86_64"),
       {.body = package_}, "offers nothing for linux-x86_64"},
      {"signature not a signature", manifest_json("0.54.0", "untrusted comment: x\nnope\n"), {.body = package_},
       "signature is malformed"},
      {"the offered version is not newer", manifest_json("0.53.0", signer.sign(package_)), {.body = package_},
       "no newer release"},
      {"the offered version is older", manifest_json("0.9.0", signer.sign(package_)), {.body = package_},
       "no newer release"},
      {"the download is cut off", good_manifest, {.body = package_, .cut_after = package_.size() / 2}, "cut off"},
      {"far larger than announced", good_manifest,
       {.body = package_ + std::string(500'000, 'x'), .announced = package_.size(), .chunked = true},
       "more than the"},
      {"endless without a length", good_manifest, {.body = std::string(3 << 20, 'x'), .no_length = true},
       "allowed"},
      {"the package is gone", good_manifest, {.status = 404}, "HTTP 404"},
      {"the package stalls", good_manifest, {.body = package_, .piece = 64, .pause = milliseconds(2500)}, "too slow"},
  };

  std::size_t refused = 0;
  std::size_t total = 0;
  auto expect_refused = [&](const std::string& name, const UpdaterConfig& config, const std::string& reason) {
    ++total;
    auto error = try_update(config);
    // Three conditions together: an error came back, it names the expected cause, and the install
    // is as it was.
    const bool ok = error && error->find(reason) != std::string::npos && untouched();
    if (ok) ++refused;
    EXPECT_TRUE(ok) << name << ": " << error.value_or("installed!");
  };

  for (const auto& c : cases) {
    // Replaces both routes before the attempt. The install is not rebuilt between cases, which
    // works only as long as each refusal leaves it alone.
    server_.http.route("/latest.json", {.body = c.manifest});
    server_.http.route("/package.tar.gz", c.package);
    expect_refused(c.name, server_.config(), c.reason);
  }

  // Endpoints that are slow or answer garbage, with no good one after them.
  server_.http.route("/slow.json", {.body = good_manifest, .delay = milliseconds(1500)});
  server_.http.route("/garbage.json", {.body = "\x89PNG\r\n\x1a\n garbage"});
  server_.http.route("/html.json", {.body = "<!doctype html><title>Login</title>"});
  // The three share one reason because the updater sums up unusable answers in a single message; a
  // refused connection, tried next, reads differently.
  for (const char* path : {"/slow.json", "/garbage.json", "/html.json"}) {
    expect_refused(path, server_.config({server_.http.url(path)}), "no update server answered usefully");
  }
  expect_refused("no server at all", server_.config({"http://127.0.0.1:9/latest.json"}), "cannot reach");

  std::printf("[ corpus   ] %zu bad releases and servers through the updater: %zu refused, install untouched\n",
              total, refused);
  EXPECT_EQ(refused, total);

  // And the good release installs, so the refusals above were not for another reason.
  server_.http.route("/latest.json", {.body = good_manifest});
  server_.http.route("/package.tar.gz", {.body = package_});
  // No value means the install was replaced; the program's content is then read to prove it.
  EXPECT_EQ(try_update(server_.config()), std::nullopt);
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "new program");
}

}  // namespace
}  // namespace veldrane::update
