/*
 * Runs a blocking libcurl transfer and passes its body to a sink, which appends to a string for
 * text or writes to a descriptor for a package. Both entry points fill a Transfer with a limit and
 * a sink and call perform, which points libcurl's callbacks at it. Headers arrive first and may
 * give the expected length; each body block is then checked against that length and the limit
 * before it reaches the sink. A callback that stops the transfer leaves its reason in the
 * Transfer, and perform reports that text as the error.
 */
#include "update/http_fetch.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

namespace veldrane::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// What one transfer has seen; the callbacks fill it in.
struct Transfer {
  const FetchOptions* options = nullptr;
  std::uint64_t limit = 0;
  // Bytes the sink has accepted; a refused block is not counted.
  std::uint64_t received = 0;
  std::optional<std::uint64_t> announced;
  // The Content-Length header of the final response, even where the transfer
  // encoding makes libcurl disregard it: a body longer than that is refused.
  std::optional<std::uint64_t> length_header;
  // Set by the first begin_body call, so the check of the announced length and the observer's
  // started run once however many blocks follow.
  bool started = false;
  // Why a callback stopped the transfer, when it did.
  std::string stop_reason;
  std::function<Status(const char* data, std::size_t size)> sink;
  const DownloadObserver* observer = nullptr;
  // Borrowed from perform, which owns it; valid only while perform runs.
  CURL* handle = nullptr;
};

std::string size_text(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

// Called once the body begins (or, for an empty body, after the transfer).
bool begin_body(Transfer& t) {
  if (t.started) return true;
  t.started = true;
  curl_off_t length = -1;
  // libcurl reports -1 when it has no length. The header kept by on_header then stands in, and
  // without one the length stays unknown and only the limit applies.
  if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    t.announced = static_cast<std::uint64_t>(length);
  } else {
    t.announced = t.length_header;
  }
  if (t.announced && *t.announced > t.limit) {
    t.stop_reason = "the server announces " + size_text(*t.announced) + ", more than the " + size_text(t.limit) +
                    " allowed";
    return false;
  }
  if (t.observer && t.observer->started) t.observer->started(t.announced);
  return true;
}

std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  // Returning 0 for a non-empty block makes libcurl abort the transfer, so each refusal sets
  // stop_reason first.
  if (!begin_body(t)) return 0;
  // Tested before the sink runs: with 100 bytes announced and 90 received, a block of 20 is
  // refused whole and none of it is stored.
  if (t.announced && t.received + size > *t.announced) {
    t.stop_reason = "the server sent more than the " + size_text(*t.announced) + " it announced";
    return 0;
  }
  if (t.received + size > t.limit) {
    t.stop_reason = "the response is larger than the " + size_text(t.limit) + " allowed";
    return 0;
  }
  if (auto written = t.sink(data, size); !written) {
    t.stop_reason = written.error();
    return 0;
  }
  t.received += size;
  if (t.observer && t.observer->received) t.observer->received(size);
  return size;
}

// Only the line is lowered, so the prefix must be given in lower case.
bool has_prefix_ignoring_case(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
  }
  return true;
}

// libcurl calls this for each header line of each response, redirects included, and takes a return
// value other than size as an error.
std::size_t on_header(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size);
  if (has_prefix_ignoring_case(line, "http/")) {
    t.length_header.reset();  // a new response (after a redirect or a 100 Continue)
  } else if (has_prefix_ignoring_case(line, "content-length:")) {
    // 15 is the length of the prefix with its colon.
    std::string_view value = line.substr(15);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    std::uint64_t length = 0;
    // Parsing stops at the first character that is not a digit, so the line's closing CR LF needs
    // no trimming. A value without digits or too large for 64 bits leaves length_header as it was.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error == std::errc() && end != value.data()) t.length_header = length;
  }
  return size;
}

// libcurl also calls this while no data arrives, so a cancel takes effect on a silent server too.
// A nonzero return aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.options->cancel && t.options->cancel->load()) {
    t.stop_reason = "cancelled";
    return 1;
  }
  return 0;
}

std::string transfer_error(CURLcode code, const Transfer& t, const char* detail) {
  // A callback's own reason comes first, since libcurl knows such a stop only as a generic write
  // or abort error.
  if (!t.stop_reason.empty()) return t.stop_reason;
  switch (code) {
    case CURLE_PARTIAL_FILE:
      return "the download was cut off after " + size_text(t.received);
    case CURLE_OPERATION_TIMEDOUT:
      return "the server was too slow (" + std::string(*detail ? detail : "timed out") + ")";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return "cannot reach the server (" + std::string(*detail ? detail : curl_easy_strerror(code)) + ")";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "the address uses a protocol the updater does not allow";
    default:
      return *detail ? detail : curl_easy_strerror(code);
  }
}

Result<std::uint64_t> perform(const std::string& url, const FetchOptions& options, Transfer& t, bool whole_deadline) {
  using R = Result<std::uint64_t>;
  CurlHandle handle(curl_easy_init());
  if (!handle) return R::failure("cannot start a transfer");
  CURL* h = handle.get();
  t.handle = h;
  t.options = &options;
  char detail[CURL_ERROR_SIZE] = "";
  // Used for redirects as well as the first address, so an https address cannot lead on to plain
  // http unless allow_http is set.
  const char* protocols = options.allow_http ? "http,https" : "https";

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Makes a status of 400 or above fail the transfer, so that an error page is not delivered as
  // the body.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name lookups
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.limits.connect_timeout_ms);
  // Without this deadline, as for a package, a transfer that keeps moving may take as long as it
  // needs; the stall limits below apply to both kinds.
  if (whole_deadline) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.limits.manifest_timeout_ms);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.limits.stall_bytes_per_second);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.limits.stall_seconds);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  // Progress calls are off by default; without this line on_progress would not run and cancel
  // would have no effect.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      return R::failure("the server answered HTTP " + std::to_string(status));
    }
    return R::failure(transfer_error(code, t, detail));
  }
  // Without a body on_body never ran, so the length check and the started notice happen here.
  // After a body this returns true at once.
  if (!begin_body(t)) return R::failure(t.stop_reason);  // an empty body
  // Also covers a length that came only from the header, which libcurl did not hold the body to.
  if (t.announced && t.received != *t.announced) {
    return R::failure("the download was cut off after " + size_text(t.received));
  }
  return R::success(t.received);
}

}  // namespace

void init_http() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Result<std::string> fetch_text(const std::string& url, const FetchOptions& options) {
  std::string body;
  Transfer t;
  t.limit = options.limits.manifest_max_bytes;
  // Needs no size check of its own: on_body has applied manifest_max_bytes before calling it.
  t.sink = [&body](const char* data, std::size_t size) {
    body.append(data, size);
    return succeeded();
  };
  auto done = perform(url, options, t, /*whole_deadline=*/true);
  if (!done) return Result<std::string>::failure(done.error());
  return Result<std::string>::success(std::move(body));
}

Result<std::uint64_t> download_to_file(const std::string& url, int fd, const FetchOptions& options,
                                       const DownloadObserver& observer) {
  Transfer t;
  t.limit = options.limits.package_max_bytes;
  t.observer = &observer;
  t.sink = [fd](const char* data, std::size_t size) {
    // write may take less than it was given: if 1000 of 4096 bytes go out, the loop comes back for
    // the other 3096. A call interrupted by a signal is simply repeated.
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return failed(std::string("cannot write the download: ") + std::strerror(errno));
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return succeeded();
  };
  // On failure the bytes already written stay in the file and finished is not called, so the
  // caller has to deal with the partial content.
  auto size = perform(url, options, t, /*whole_deadline=*/false);
  if (size && observer.finished) observer.finished();
  return size;
}

}  // namespace veldrane::update
