#pragma once
// Removes pasted images older than a day, so the temporary folder does not grow
// without bound across runs.

#include <chrono>
#include <filesystem>

namespace veldrane::shell {

inline constexpr std::chrono::seconds kPastedImageMaxAge{86400};

// Deletes the regular files directly in `folder` last modified before
// now - 24 h. Sub-folders and symbolic links are left alone; any error ends the
// clean-up or skips the entry silently.
void clean_pasted_images(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);

// Runs the clean-up on a thread of its own and returns at once.
void start_pasted_image_cleanup(std::filesystem::path folder);

}  // namespace veldrane::shell
