/*
 * Finds built-in content by binary search over the sorted entries and unpacks it into a buffer of
 * the recorded size.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace veldrane::shell {

const AssetEntry* AssetTable::find(std::string_view request_path) const {
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  auto it = std::lower_bound(entries_.begin(), entries_.end(), request_path,
                             [](const AssetEntry& entry, std::string_view path) { return entry.path < path; });
  // The search stops at the first path not below the request: with "/a" and "/c" present, "/b"
  // lands on "/c", so equality must be tested.
  if (it == entries_.end() || it->path != request_path) return nullptr;
  return &*it;
}

Result<std::string> decompress(const AssetEntry& entry) {
  std::string bytes(entry.size, '\0');
  // Carries the buffer's capacity in and the decoded length out; a stream shorter than recorded
  // succeeds but leaves it smaller.
  std::size_t decoded = entry.size;
  auto status = BrotliDecoderDecompress(entry.compressed.size(),
                                        reinterpret_cast<const uint8_t*>(entry.compressed.data()), &decoded,
                                        reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) {
    return Result<std::string>::failure("corrupt built-in content: " + std::string(entry.path));
  }
  return Result<std::string>::success(std::move(bytes));
}

}  // namespace veldrane::shell
