#pragma once
// The built-in web content: request paths mapped to brotli-compressed bytes.
// The table itself is generated at build time from the page's build output.

#include "shell/result.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veldrane::shell {

struct AssetEntry {
  std::string_view path;        // absolute request path, "/index.html", "/assets/..."
  std::string_view compressed;  // brotli stream
  std::size_t size;             // decompressed length
};

class AssetTable {
 public:
  // `entries` must be sorted by path and outlive the table.
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The entry for a request path; "/" means "/index.html".
  const AssetEntry* find(std::string_view request_path) const;

  std::size_t size() const { return entries_.size(); }

 private:
  std::span<const AssetEntry> entries_;
};

// The entry's original bytes.
Result<std::string> decompress(const AssetEntry& entry);

// The generated table compiled into the executable (see host/tools/embed_content.cpp).
std::span<const AssetEntry> embedded_assets();

}  // namespace veldrane::shell
