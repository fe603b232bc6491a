#pragma once
// Reading and writing the pipes that connect the host to its child processes.

#include "platform/file_descriptor.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace veldrane::platform {

// Both ends close-on-exec, so no other child inherits them; neither is one of the
// standard descriptors 0-2, so handing them to a child as its streams never clashes.
struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// Returns 0, or the errno of the system's refusal.
int make_pipe(Pipe& out);

// Writing to a pipe whose reader is gone must fail with EPIPE, not end the host.
// Idempotent; called by everything that writes to a child.
void ignore_broken_pipe_signal();

// Writes every byte of every part, in order, retrying partial writes and EINTR.
// Returns 0, or the errno of the failing write.
int write_all(int fd, std::span<const std::string_view> parts);

// One read of at most buffer.size() bytes, retried on EINTR. Returns the byte count,
// 0 at end of file, or -1 with errno set.
long read_some(int fd, std::span<char> buffer);

// The system's text for an errno value, e.g. "No such file or directory".
std::string error_text(int error_number);

}  // namespace veldrane::platform
