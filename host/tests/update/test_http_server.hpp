#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: each path answers
// as scripted, including the ways a real server goes wrong (slow, cut off,
// longer than announced, garbage). One thread per connection, so a slow answer
// does not hold up the next request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace veldrane::update::testing {

struct Scripted {
  int status = 200;
  std::string body{};
  // The Content-Length header: the body's size unless set; none with `no_length`.
  std::optional<std::size_t> announced{};
  bool no_length = false;
  // Chunked transfer encoding (Content-Length is still sent unless `no_length`).
  bool chunked = false;
  // Close the connection after this many body bytes.
  std::optional<std::size_t> cut_after{};
  // Wait before answering at all.
  std::chrono::milliseconds delay{0};
  // Send the body in pieces of this size with a pause between them.
  std::size_t piece = 0;
  std::chrono::milliseconds pause{0};
  std::vector<std::string> headers{};  // extra header lines, without CRLF
};

class TestHttpServer {
 public:
  TestHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~TestHttpServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
  }

  void route(const std::string& path, Scripted answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (stopping_) return;
        continue;
      }
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, client] { serve(client); });
    }
  }

  // Sleeps in short steps so the server can stop quickly.
  bool wait(std::chrono::milliseconds total) {
    const auto until = std::chrono::steady_clock::now() + total;
    while (std::chrono::steady_clock::now() < until) {
      if (stopping_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping_;
  }

  static bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return (void)::close(fd);
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Scripted answer{.status = 404, .body = "not found"};
    {
      std::lock_guard lock(mutex_);
      ++hits_[path];
      if (auto it = routes_.find(path); it != routes_.end()) answer = it->second;
    }
    respond(fd, answer);
    ::close(fd);
  }

  void respond(int fd, const Scripted& a) {
    if (!wait(a.delay)) return;
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " Scripted\r\nConnection: close\r\n";
    if (!a.no_length) head += "Content-Length: " + std::to_string(a.announced.value_or(a.body.size())) + "\r\n";
    if (a.chunked) head += "Transfer-Encoding: chunked\r\n";
    for (const auto& line : a.headers) head += line + "\r\n";
    if (!send_all(fd, head + "\r\n")) return;

    const std::size_t total = std::min(a.body.size(), a.cut_after.value_or(a.body.size()));
    const std::size_t piece = a.piece ? a.piece : std::max<std::size_t>(total, 1);
    for (std::size_t sent = 0; sent < total; sent += piece) {
      const std::string_view part = std::string_view(a.body).substr(sent, std::min(piece, total - sent));
      std::string framed(part);
      if (a.chunked) {
        char size[20];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        framed = size + framed + "\r\n";
      }
      if (!send_all(fd, framed)) return;
      if (a.pause.count() && !wait(a.pause)) return;
    }
    if (a.chunked && !a.cut_after) send_all(fd, "0\r\n\r\n");
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, Scripted> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace veldrane::update::testing
