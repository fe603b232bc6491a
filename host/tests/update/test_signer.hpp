/*
 * Makes key pairs, public key files and signature files that the updater tests can verify against
 * without running an outside tool. A signer draws its keys and key id once, when constructed, and
 * both kinds of file carry that id, which ties a signature to its key. The binary parts are joined
 * as raw bytes first and encoded afterwards.
 */
#pragma once
// A minisign-compatible signer for tests: a fresh Ed25519 key pair and
// signature files in minisign's text format, both forms. Tests that need the
// real minisign tool's output run the tool instead.

#include <sodium.h>

#include <stdexcept>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldrane::update::testing {

// The length libsodium reports includes the terminating NUL, so 3 bytes ask for 5 characters and
// leave 4 after the trim. Empty input gives an empty string.
inline std::string base64(std::string_view bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

class TestSigner {
 public:
  TestSigner() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and a test may create several signers.
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // Same key id, another key: what a forger who copied the id would have.
  TestSigner with_key_id_of(const TestSigner& other) const {
    TestSigner copy = *this;
    // Only the id changes hands; the copy still signs with its own secret key, so its signatures
    // name the other key but do not verify with it.
    copy.key_id_ = other.key_id_;
    return copy;
  }

  // The encoded part is 2 tag bytes, 8 id bytes and 32 key bytes, 42 in all. The tag is "Ed" here
  // whichever form the signatures take.
  std::string public_key_file() const {
    return "untrusted comment: minisign public key\n" + base64("Ed" + bytes(key_id_) + bytes(public_key_)) + "\n";
  }
  // The updater's setting: the file's text, base64-encoded.
  std::string public_key_setting() const { return base64(public_key_file()); }

  std::string sign(std::string_view message, bool prehashed = true,
                   std::string_view trusted_comment = "timestamp:1700000000\tfile:package.tar.gz") const {
    unsigned char signature[crypto_sign_BYTES];
    // The prehashed form signs the 64-byte BLAKE2b digest of the message, the other form the
    // message itself. The tag written below, "ED" or "Ed", must match the branch taken, as it
    // tells the reader which one to verify.
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), nullptr, 0);
      crypto_sign_detached(signature, nullptr, digest, sizeof digest, secret_key_.data());
    } else {
      crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size(), secret_key_.data());
    }
    const std::string signature_bytes(reinterpret_cast<const char*>(signature), sizeof signature);
    // The second signature covers the 64 raw signature bytes followed by the trusted comment, so
    // neither can be changed or swapped without breaking it.
    const std::string covered = signature_bytes + std::string(trusted_comment);
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                         secret_key_.data());
    return "untrusted comment: signature from a test key\n" +
           base64(std::string(prehashed ? "ED" : "Ed") + bytes(key_id_) + signature_bytes) + "\ntrusted comment: " +
           std::string(trusted_comment) + "\n" + base64(std::string(reinterpret_cast<const char*>(global), sizeof global)) +
           "\n";
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    // The length is passed explicitly because keys and ids may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace veldrane::update::testing
