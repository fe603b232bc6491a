#pragma once
// Images pasted into the composer, saved as temporary files the agent can read
// by path (the shell's start-up clean-up removes them a day later).

#include "shell/host_api.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::workspace {

inline constexpr std::string_view kPastedImagesFolder = "veldrane-pasted-images";
inline constexpr std::size_t kLongestImageExtension = 8;

// The system's temporary folder ($TMPDIR, else /tmp) joined with "veldrane-pasted-images".
std::filesystem::path pasted_images_dir();

// The extension the file gets: trimmed, leading dots removed, lower case, and
// "png" unless 1 to 8 ASCII letters or digits remain, so it can never carry a path.
std::string image_extension(std::optional<std::string_view> requested);

// "veldrane-pasted-<millis>.<ext>"; a second paste within the same millisecond
// gets "-1", "-2", ... before the dot instead of replacing the first.
std::string pasted_image_name(std::int64_t millis, std::string_view extension, unsigned attempt);

// Saves `bytes` into `dir` (created when missing) and answers the file's full path.
CommandResult save_pasted_image(const std::filesystem::path& dir, std::string_view bytes,
                                std::optional<std::string_view> extension,
                                std::chrono::system_clock::time_point now);

}  // namespace veldrane::workspace
