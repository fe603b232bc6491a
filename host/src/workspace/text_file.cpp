/*
 * Passes the content to write_whole_file in replace mode and turns an error, if one comes back,
 * into a failed result.
 */
#include "workspace/text_file.hpp"

#include "workspace/file_io.hpp"

namespace veldrane::workspace {

CommandResult write_text(const std::string& path, std::string_view content) {
  if (auto error = write_whole_file(path, content, WriteMode::replace)) {
    return CommandResult::failure("write failed: " + error->text);
  }
  return CommandResult::success();
}

}  // namespace veldrane::workspace
