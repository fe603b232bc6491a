#pragma once
// minisign public keys and signatures: parsing their text files and checking a
// signature with libsodium. Releases are signed with the minisign tool (or a
// compatible signer); both of its signature forms are accepted: the legacy one
// over the message itself ("Ed") and the pre-hashed one over its BLAKE2b-512
// digest ("ED", the tool's default). The parsers are pure and take any bytes;
// a fuzzing harness calls them directly.

#include "update/status.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veldrane::update {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureForm { Legacy, Prehashed };

struct MinisignSignature {
  SignatureForm form = SignatureForm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  // What "trusted comment: " introduces; the global signature covers it.
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The text of a public key file: an "untrusted comment: " line and the key line.
Result<MinisignPublicKey> parse_public_key(std::string_view file_text);
// The updater's setting: the public key file's text encoded as one base64 string.
Result<MinisignPublicKey> parse_public_key_setting(std::string_view base64);
// The text of a signature file: untrusted comment, signature, trusted comment,
// global signature, one per line.
Result<MinisignSignature> parse_signature(std::string_view file_text);

// Checks, in minisign's order: the key ids match, the signature covers the
// message, the global signature covers the signature and the trusted comment.
Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const std::uint8_t> message);

// Hex as the minisign tool prints key ids: the id read as a little-endian number.
std::string key_id_text(const KeyId& id);

// Standard base64 with padding, strict: no white space, no stray bits.
Result<std::string> decode_base64(std::string_view text);

}  // namespace veldrane::update
