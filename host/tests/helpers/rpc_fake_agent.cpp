// A stand-in for the agent in the bridge's tests. Each argument is one step, run in
// order:
//   out:TEXT / err:TEXT      write TEXT to stdout / stderr (escapes: \n \r \\ \xHH)
//   out-until-closed:TEXT    write TEXT to stdout every 20 ms until a write fails,
//                            then say "stdout closed: <reason>" on stderr
//   echo                     copy stdin lines to stdout until stdin ends
//   drain-stdin              read stdin until it ends
//   close-stdin              close stdin
//   sleep:MS                 sleep
//   hang                     sleep forever
//   ignore-term              ignore SIGTERM
//   grandchild:FILE          start a child that ignores SIGTERM and sleeps forever;
//                            write its pid to FILE
//   session-grandchild:FILE  the same, but the child first starts a session of its
//                            own (as setsid(1) does), leaving the agent's group
//   touch:FILE               create FILE
//   lines:N:LEN              write N numbered lines of LEN bytes each
//   huge:BYTES               write one line of BYTES bytes
//   exit:CODE / raise:SIG    end with CODE / by signal SIG
//   describe                 write "pid=P pgid=G cwd=D fds=a,b,..." (fds above 2)
//   env:NAME                 write "NAME=value" or "NAME unset"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <chrono>

namespace {

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

// Returns 0 or errno.
int write_fully(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool starts_with(std::string_view s, std::string_view prefix, std::string_view& rest) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  rest = s.substr(prefix.size());
  return true;
}

void echo_stdin() {
  std::string pending;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = pending.rfind('\n');
    if (end == std::string::npos) continue;
    write_fully(STDOUT_FILENO, std::string_view(pending).substr(0, end + 1));
    pending.erase(0, end + 1);
  }
}

void drain_stdin() {
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
}

void write_file(const std::string& path, const std::string& content) {
  std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) std::exit(90);
  std::fputs(content.c_str(), f);
  std::fclose(f);
  std::rename(temp.c_str(), path.c_str());
}

void start_grandchild(const std::string& pid_file, bool own_session) {
  pid_t pid = ::fork();
  if (pid < 0) std::exit(91);
  if (pid == 0) {
    if (own_session) ::setsid();
    ::signal(SIGTERM, SIG_IGN);
    for (;;) ::pause();
  }
  write_file(pid_file, std::to_string(pid));
}

void write_lines(long count, long length) {
  std::string batch;
  for (long i = 0; i < count; ++i) {
    char head[32];
    int head_len = std::snprintf(head, sizeof head, "%08ld:", i);
    batch.append(head, static_cast<std::size_t>(head_len));
    if (length > head_len) batch.append(static_cast<std::size_t>(length - head_len), 'x');
    batch += '\n';
    if (batch.size() >= (1 << 16)) {
      write_fully(STDOUT_FILENO, batch);
      batch.clear();
    }
  }
  write_fully(STDOUT_FILENO, batch);
}

void write_huge(long bytes) {
  std::string line(static_cast<std::size_t>(bytes), 'a');
  for (long i = 0; i < bytes; ++i) line[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
  line += '\n';
  write_fully(STDOUT_FILENO, line);
}

void describe() {
  std::string fds;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
      int fd = std::atoi(entry->d_name);
      if (entry->d_name[0] == '.' || fd <= 2 || fd == own) continue;
      if (!fds.empty()) fds += ',';
      fds += entry->d_name;
    }
    ::closedir(dir);
  }
  char cwd[4096] = "";
  if (::getcwd(cwd, sizeof cwd) == nullptr) std::strcpy(cwd, "?");
  std::string text = "pid=" + std::to_string(::getpid()) + " pgid=" + std::to_string(::getpgrp()) +
                     " cwd=" + cwd + " fds=" + fds + "\n";
  write_fully(STDOUT_FILENO, text);
}

void write_until_closed(const std::string& text) {
  ::signal(SIGPIPE, SIG_IGN);
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (int e = write_fully(STDOUT_FILENO, text)) {
      write_fully(STDERR_FILENO, std::string("stdout closed: ") + std::strerror(e) + "\n");
      return;
    }
    sleep_ms(20);
  }
  write_fully(STDERR_FILENO, "stdout stayed open\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view step = argv[i];
    std::string_view rest;
    if (starts_with(step, "out:", rest)) {
      write_fully(STDOUT_FILENO, unescape(rest));
    } else if (starts_with(step, "err:", rest)) {
      write_fully(STDERR_FILENO, unescape(rest));
    } else if (starts_with(step, "out-until-closed:", rest)) {
      write_until_closed(unescape(rest));
    } else if (step == "echo") {
      echo_stdin();
    } else if (step == "drain-stdin") {
      drain_stdin();
    } else if (step == "close-stdin") {
      ::close(STDIN_FILENO);
    } else if (starts_with(step, "sleep:", rest)) {
      sleep_ms(std::atol(std::string(rest).c_str()));
    } else if (step == "hang") {
      for (;;) ::pause();
    } else if (step == "ignore-term") {
      ::signal(SIGTERM, SIG_IGN);
    } else if (starts_with(step, "grandchild:", rest)) {
      start_grandchild(std::string(rest), false);
    } else if (starts_with(step, "session-grandchild:", rest)) {
      start_grandchild(std::string(rest), true);
    } else if (starts_with(step, "touch:", rest)) {
      write_file(std::string(rest), "done");
    } else if (starts_with(step, "lines:", rest)) {
      std::string counts(rest);
      long count = std::atol(counts.c_str());
      long length = std::atol(counts.substr(counts.find(':') + 1).c_str());
      write_lines(count, length);
    } else if (starts_with(step, "huge:", rest)) {
      write_huge(std::atol(std::string(rest).c_str()));
    } else if (starts_with(step, "exit:", rest)) {
      std::_Exit(std::atoi(std::string(rest).c_str()));
    } else if (starts_with(step, "raise:", rest)) {
      int sig = std::atoi(std::string(rest).c_str());
      ::signal(sig, SIG_DFL);
      ::raise(sig);
    } else if (step == "describe") {
      describe();
    } else if (starts_with(step, "env:", rest)) {
      std::string name(rest);
      const char* value = std::getenv(name.c_str());
      write_fully(STDOUT_FILENO, value ? name + "=" + value + "\n" : name + " unset\n");
    } else {
      write_fully(STDERR_FILENO, "unknown step: " + std::string(step) + "\n");
      return 99;
    }
  }
  return 0;
}
