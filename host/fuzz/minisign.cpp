// minisign public keys and signatures, as the release key setting and the
// manifest carry them: parsed or refused, the strict base64 decoder agreeing
// with a plain encoder, and checking a parsed signature never crashes.

#include "fuzz_check.hpp"
#include "update/minisign.hpp"

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view text = fuzz::as_text(data, size);

  if (const auto decoded = update::decode_base64(text)) FUZZ_CHECK(fuzz::encode_base64(*decoded) == text);

  const auto key = update::parse_public_key(text);
  const auto key_setting = update::parse_public_key_setting(text);
  if (key_setting) FUZZ_CHECK(!update::key_id_text(key_setting->key_id).empty());
  const auto signature = update::parse_signature(text);
  if (!signature) {
    FUZZ_CHECK(!signature.error().empty());
    return 0;
  }
  FUZZ_CHECK(signature->trusted_comment.find('\n') == std::string::npos);
  // A key made from the signature's own id, so the check reaches the signature itself.
  update::MinisignPublicKey own{signature->key_id, {}};
  if (key) own.key = key->key;
  const auto verified = update::verify_signature(own, *signature, std::span(data, size));
  FUZZ_CHECK(!verified);  // no input carries a valid Ed25519 signature by this key
  return 0;
}
