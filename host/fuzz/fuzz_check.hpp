#pragma once
// What the fuzz targets share: an invariant that fails as a crash, so libFuzzer
// stops and keeps the input; a limit on the processor time one input may take;
// and reference UTF-8 and base64 code written the slow and obvious way, to hold
// the fast ones against.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

namespace veldrane::fuzz {

// One input may use one second of processor time; more is a hang, reported as a
// crash so the input is kept. libFuzzer's own -timeout counts wall-clock time,
// which on a machine shared with other builds fires for inputs that merely
// waited for a core, so scripts/fuzz.sh gives it a wide margin and this is the
// limit that counts.
class CpuWatch {
 public:
  CpuWatch() { arm(1); }
  ~CpuWatch() { arm(0); }
  CpuWatch(const CpuWatch&) = delete;
  CpuWatch& operator=(const CpuWatch&) = delete;

 private:
  static void on_expiry(int) {
    static constexpr char kMessage[] = "hang: one input took over one second of processor time\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::abort();
  }
  static timer_t timer() {
    static timer_t id = [] {
      const int signal_number = SIGRTMIN + 3;
      struct sigaction action {};
      action.sa_handler = on_expiry;
      sigaction(signal_number, &action, nullptr);
      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = signal_number;
      timer_t created{};
      if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &created) != 0) std::abort();
      return created;
    }();
    return id;
  }
  static void arm(time_t seconds) {
    itimerspec limit{};
    limit.it_value.tv_sec = seconds;
    timer_settime(timer(), 0, &limit, nullptr);
  }
};

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Decodes code point by code point and rejects what Unicode forbids: overlong
// forms, surrogates, anything above U+10FFFF, stray or missing continuation bytes.
inline bool reference_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned lead = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t c;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, c = lead & 0x07;
    } else {
      return false;
    }
    if (s.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace veldrane::fuzz

namespace veldrane::fuzz {

// Standard base64 with "=" padding.
inline std::string encode_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

}  // namespace veldrane::fuzz
