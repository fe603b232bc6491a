#pragma once
// What the opener facility agrees to open. Links and paths come from agent-written
// text, so only web and mail addresses go to the system, and files only when their
// default application would show them rather than run them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::shell {

// The URL to hand to the system, or the error text (http, https and mailto only).
// A mailto: address keeps only its recipients: headers such as attach=, cc= or body=
// could make the mail program attach a local file or send text the user never saw.
struct OpenableUrl {
  std::optional<std::string> url;
  std::string error;
};
OpenableUrl url_to_open(std::string_view url);

// None when `path` is an absolute path that exists; else the error text.
// `operation` names the caller in the text.
std::optional<std::string> path_refusal(std::string_view operation, std::string_view path);

// What is known of the file a path leads to (after its links).
struct FileFacts {
  std::string name;          // the file's own name, as the system keeps it
  bool regular = false;      // a plain file: not a folder, device, socket or pipe
  bool executable = false;   // any execute permission bit
  std::string_view head;     // its first bytes (at least 4 when the file has them)
};

// None when the file may go to its default application; else the error text. A
// folder or a device is not a document; a program, script, Java archive or
// desktop launcher would run instead of being shown.
std::optional<std::string> launch_refusal(std::string_view operation, std::string_view path,
                                          const FileFacts& file);

// Reads FileFacts for `path` from the file system; none when it cannot be inspected.
std::optional<FileFacts> inspect_file(const std::string& path, std::string& head_storage);

}  // namespace veldrane::shell
