/*
 * Turns minisign key and signature text into fixed-size structures and checks a message against
 * them with libsodium. Both parsers split the text into lines, check the comment prefixes, decode
 * the base64 lines and cut the resulting bytes at fixed offsets; the setting form decodes one more
 * base64 layer and then goes the same way. verify_signature takes the parsed structures and stops
 * at the first check that fails. Apart from libsodium's one-time initialisation, nothing is kept
 * between calls.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace veldrane::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Two algorithm letters, the key id at offset 2 and the key at offset 10: 42 bytes.
constexpr std::size_t kKeyLineBytes = 2 + 8 + 32;
// The same head with a 64-byte signature at offset 10: 74 bytes.
constexpr std::size_t kSignatureLineBytes = 2 + 8 + 64;

void ensure_sodium() {
  // Idempotent and thread-safe; it only fails when the system has no randomness,
  // which verification does not need.
  static const int ready = sodium_init();
  (void)ready;
}

// Lines split at "\n", each without a trailing "\r". Trailing empty lines are
// dropped, so a final line feed (or none) makes no difference.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty lines in the middle are kept, so
  // "a\r\n\nb\n" gives "a", "" and "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this stop, `end + 1` would wrap to 0 on the last line and the loop would never
    // advance.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// N comes from the destination, and the source length is not checked here: callers compare the
// decoded size first, so that offset 10 plus 32 or 64 bytes ends exactly at the end of the line's
// bytes.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::string& bytes, std::size_t offset) {
  std::memcpy(out.data(), bytes.data() + offset, N);
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  ensure_sodium();
  // libsodium's decoder disregards the high bit of each character, so "\xAF"
  // would pass for "/": only the alphabet itself is let through.
  for (unsigned char c : text) {
    const bool in_alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '/' || c == '=';
    if (!in_alphabet) return Result<std::string>::failure("not valid base64");
  }
  // Three bytes for each group of four characters, and three more for an incomplete group.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an `end` pointer, the decoder stops at the first character it cannot use and still
  // returns 0, so the position must be compared too. "QQ==QQ==" decodes to "A" and stops after
  // four characters, which is refused here.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return Result<std::string>::failure("not valid base64");
  }
  bytes.resize(length);
  return Result<std::string>::success(std::move(bytes));
}

std::string key_id_text(const KeyId& id) {
  char text[17];
  // Goes from the last byte to the first. Each call also writes a terminator that the next one
  // overwrites; the last lands in text[16], hence 17 characters. An id of 01 followed by seven
  // zero bytes ends up as "1".
  for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02X", id[7 - i]);
  // The tool prints the number without leading zeros.
  std::string_view digits(text, 16);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return std::string(digits);
}

Result<MinisignPublicKey> parse_public_key(std::string_view file_text) {
  using R = Result<MinisignPublicKey>;
  const auto lines = lines_of(file_text);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrustedPrefix)) {
    return R::failure("a minisign public key has a comment line and a key line");
  }
  auto bytes = decode_base64(lines[1]);
  // The size is settled before any byte is looked at, since the copies below rely on it.
  if (!bytes || bytes->size() != kKeyLineBytes) return R::failure("the key line is not a minisign public key");
  if (bytes->compare(0, 2, "Ed") != 0) return R::failure("the public key is not an Ed25519 key");
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.key, *bytes, 10);
  return R::success(key);
}

Result<MinisignPublicKey> parse_public_key_setting(std::string_view base64) {
  // The outer layer holds the whole two-line file, whose key line is base64 again. The parsed key
  // owns its bytes, so `text` may go away afterwards.
  auto text = decode_base64(base64);
  if (!text) return Result<MinisignPublicKey>::failure("the release key is not base64");
  return parse_public_key(*text);
}

Result<MinisignSignature> parse_signature(std::string_view file_text) {
  using R = Result<MinisignSignature>;
  const auto lines = lines_of(file_text);
  if (lines.size() != 4) return R::failure("a minisign signature has four lines");
  if (!starts_with(lines[0], kUntrustedPrefix)) return R::failure("the signature's first line is not a comment");
  if (!starts_with(lines[2], kTrustedPrefix)) return R::failure("the signature has no trusted comment");

  auto signature_bytes = decode_base64(lines[1]);
  if (!signature_bytes || signature_bytes->size() != kSignatureLineBytes) {
    return R::failure("the signature line is malformed");
  }
  MinisignSignature signature;
  // The two forms differ only in the case of the second letter, so this comparison must stay
  // case-sensitive.
  if (signature_bytes->compare(0, 2, "Ed") == 0) {
    signature.form = SignatureForm::Legacy;
  } else if (signature_bytes->compare(0, 2, "ED") == 0) {
    signature.form = SignatureForm::Prehashed;
  } else {
    return R::failure("the signature uses an unknown algorithm");
  }
  copy_into(signature.key_id, *signature_bytes, 2);
  copy_into(signature.signature, *signature_bytes, 10);

  // Copied, because the line is only a view into the caller's text. The prefix is left out, as the
  // global signature does not cover it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  // This line is a bare 64-byte signature without letters or key id, hence offset 0.
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != signature.global_signature.size()) {
    return R::failure("the global signature line is malformed");
  }
  copy_into(signature.global_signature, *global, 0);
  return R::success(std::move(signature));
}

Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const std::uint8_t> message) {
  ensure_sodium();
  // The id is only a label: equal ids prove nothing by themselves, but a mismatch can be reported
  // more precisely than a failed signature.
  if (signature.key_id != key.key_id) {
    return failed("the package was signed with another key (key id " + key_id_text(signature.key_id) +
                  ", expected " + key_id_text(key.key_id) + ")");
  }

  int verified;
  if (signature.form == SignatureForm::Prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    // Unkeyed and at the full 64 bytes. The length is part of BLAKE2b's parameters, so a shorter
    // digest would be a different hash, not a prefix of this one.
    crypto_generichash(digest, sizeof digest, message.data(), message.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature.signature.data(), digest, sizeof digest, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                           key.key.data());
  }
  if (verified != 0) return failed("the package's signature does not verify: the package or its signature was altered");

  // The 64 signature bytes directly followed by the comment: a 10-character comment makes 74
  // bytes. This ties the comment to this one signature.
  std::vector<std::uint8_t> covered(signature.signature.begin(), signature.signature.end());
  covered.insert(covered.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), covered.data(), covered.size(),
                                  key.key.data()) != 0) {
    return failed("the signature's trusted comment does not verify: it was altered");
  }
  return succeeded();
}

}  // namespace veldrane::update
