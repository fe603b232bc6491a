/*
 * Runs update checks, package downloads and installations on worker threads while the bookkeeping
 * stays on the main thread. Each operation goes through in_background: its work runs on a new
 * thread, the result is posted back, and a main-thread step updates the shared State and answers
 * the reply. A check stores the release it finds, a download turns that into a verified package,
 * and an install uses the package up; download_and_install does the last two in one worker. The
 * offered, downloaded and busy fields need no lock because only the main thread touches them;
 * config and site stay unchanged after construction, so workers may read them.
 */
#include "update/updater.hpp"

#include "update/package_download.hpp"
#include "update/release_check.hpp"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace veldrane::update {

// Shared by the Updater, the workers and the posted tasks, so it lives until the last of them lets
// go, even when the Updater is already gone.
struct Updater::State {
  UpdaterConfig config;
  InstallSite site;
  EventSink& events;
  Post post;
  std::shared_ptr<InstallSteps> steps;
  // Atomic because the destructor sets it while a worker's transfer may be reading it.
  std::atomic<bool> cancel{false};

  // Main thread only.
  std::optional<ReleasePackage> offered;
  // Filled by a finished download and emptied by install, so one package serves one installation
  // attempt.
  std::shared_ptr<VerifiedPackage> downloaded;
  bool busy = false;  // a download or an installation is running
  // Threads not joined yet, by id. The task a worker posts removes its entry; the destructor takes
  // care of those that remain.
  std::map<int, std::thread> workers;
  int next_worker = 0;

  State(UpdaterConfig c, InstallSite s, EventSink& e, Post p, std::shared_ptr<InstallSteps> st)
      : config(std::move(c)), site(std::move(s)), events(e), post(std::move(p)), steps(std::move(st)) {}
};

namespace {

using Clock = std::chrono::steady_clock;
using shell::Reply;

// Turns the transfer's many small blocks into a few progress events: one every
// 50 ms at most, each with the bytes received since the previous one.
class ProgressRelay {
 public:
  explicit ProgressRelay(EventSink& events) : events_(events) {}

  // The callbacks keep a pointer to this relay, so it must outlive the transfer that calls them.
  DownloadObserver observer() {
    return {[this](std::optional<std::uint64_t> total) {
              send("Started", {{"contentLength", total ? Json(*total) : Json(nullptr)}});
              // Restarting the clock holds the first Progress back until 50 ms after Started.
              last_ = Clock::now();
            },
            [this](std::uint64_t length) {
              // With Started at 0 ms, blocks of 4000 bytes at 10 ms, 4000 at 30 ms and 2000 at 60
              // ms give a single event with chunkLength 10000.
              pending_ += length;
              if (Clock::now() - last_ >= std::chrono::milliseconds(50)) flush();
            },
            [this] {
              // What the 50 ms limit held back goes out first, so the chunk lengths add up to the
              // bytes received before Finished is sent.
              flush();
              events_.emit(kProgressEvent, Json{{"event", "Finished"}}.dump());
            }};
  }

 private:
  void flush() {
    if (pending_ == 0) return;
    send("Progress", {{"chunkLength", pending_}});
    pending_ = 0;
    last_ = Clock::now();
  }
  void send(const char* event, Json data) {
    events_.emit(kProgressEvent, Json{{"event", event}, {"data", std::move(data)}}.dump());
  }

  EventSink& events_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_ = Clock::now();
};

// Who may install an update of this copy, as the page and the errors say it.
std::optional<std::string> why_not_installable(const InstallSite& site) {
  switch (site.mode) {
    case InstallMode::Self:
      return std::nullopt;
    case InstallMode::System:
      return "Veldrane was installed by the system package manager (" + site.root.string() +
             "); update it there";
    case InstallMode::None:
      break;
  }
  return std::string("this copy runs from its build folder, not from an installed release, and cannot replace itself");
}

// The date and body keys are present even when the release has none; they are null then.
Json update_json(const ReleasePackage& release, const UpdaterConfig& config, const InstallSite& site) {
  return Json{{"version", release.version},
              {"currentVersion", config.current_version},
              {"date", release.pub_date ? Json(*release.pub_date) : Json(nullptr)},
              {"body", release.notes ? Json(*release.notes) : Json(nullptr)},
              {"install", install_mode_name(site.mode)}};
}

// Blocks its worker thread until the transfer ends, which keeps the local relay alive for the
// callbacks. The cancel pointer goes into a copy of the settings, so the shared config is not
// written from a worker; it points into State, which the calling worker holds.
Result<VerifiedPackage> fetch(Updater::State& state, const ReleasePackage& release) {
  ProgressRelay relay(state.events);
  FetchOptions options = state.config.fetch;
  options.cancel = &state.cancel;
  UpdaterConfig config = state.config;
  config.fetch = options;
  return download_verified_package(release, config, relay.observer());
}

Status put_in_place(Updater::State& state, const VerifiedPackage& package) {
  return install_over(package.file.get(), state.site.root, {package.release.version, state.config.platform},
                      *state.steps);
}

// Runs `work` on a worker thread and then `done` with its result on the main
// thread. `done` may hold the reply: it never leaves the main thread's hands
// except inside the posted task.
template <class Work, class Done>
void in_background(const std::shared_ptr<Updater::State>& state, Work work, Done done) {
  const int id = state->next_worker++;
  // Post takes a std::function, which must be copyable. Holding `done` and the result by
  // shared_ptr allows that even when they can only be moved.
  auto shared_done = std::make_shared<Done>(std::move(done));
  std::thread worker([state, id, work = std::move(work), shared_done]() mutable {
    auto result = std::make_shared<decltype(work())>(work());
    state->post([state, id, result, shared_done = std::move(shared_done)] {
      // Posting is the worker's last step, so this join hardly waits. Once the destructor has
      // cleared the map there is no entry to join, and `done` still runs.
      if (auto it = state->workers.find(id); it != state->workers.end()) {
        it->second.join();
        state->workers.erase(it);
      }
      (*shared_done)(std::move(*result));
    });
  });
  // The main thread adds the entry before it gets to run the posted task, so even a very quick
  // worker is found there.
  state->workers.emplace(id, std::move(worker));
}

}  // namespace

Updater::Updater(UpdaterConfig config, InstallSite site, EventSink& events, Post post,
                 std::shared_ptr<InstallSteps> steps)
    : state_(std::make_shared<State>(std::move(config), std::move(site), events, std::move(post), std::move(steps))) {}

Updater::~Updater() {
  // Must come before the joins, which would otherwise wait for a running download to complete by
  // itself.
  state_->cancel = true;
  for (auto& [id, worker] : state_->workers) worker.join();
  // A task still queued for the main thread looks its id up here; a thread left in the map would
  // be joined a second time, which throws.
  state_->workers.clear();
}

// Does not look at busy, so a check may run beside a download or an installation.
void Updater::check(Reply reply) {
  // The lambdas capture this pointer and not the Updater, so a task that runs after the Updater is
  // destroyed still has its state.
  auto state = state_;
  in_background(
      state, [config = state->config] { return check_for_update(config); },
      [state, reply = std::make_shared<Reply>(std::move(reply))](Result<std::optional<ReleasePackage>> found) {
        if (!found) return reply->fail(found.error());
        if (!*found) return reply->ok(nullptr);
        state->offered = **found;
        reply->ok(update_json(**found, state->config, state->site));
      });
}

void Updater::download(Reply reply) {
  auto state = state_;
  if (auto why = why_not_installable(state->site)) return reply.fail(*why);
  if (!state->offered) return reply.fail("there is no update to download: check for one first");
  if (state->busy) return reply.fail("an update is already being downloaded or installed");
  // Set before the worker starts and cleared by the main-thread step on success and failure alike,
  // so downloads and installations never overlap.
  state->busy = true;
  // The worker gets its own copy of the release, since a check that ends meanwhile may replace
  // `offered`.
  in_background(
      state, [state, release = *state->offered] { return fetch(*state, release); },
      [state, reply = std::make_shared<Reply>(std::move(reply))](Result<VerifiedPackage> package) {
        state->busy = false;
        if (!package) return reply->fail(package.error());
        state->downloaded = std::make_shared<VerifiedPackage>(std::move(package.value()));
        reply->ok();
      });
}

void Updater::install(Reply reply) {
  auto state = state_;
  if (auto why = why_not_installable(state->site)) return reply.fail(*why);
  if (!state->downloaded) return reply.fail("there is no downloaded update to install: download it first");
  if (state->busy) return reply.fail("an update is already being downloaded or installed");
  state->busy = true;
  // The exchange empties `downloaded` before the worker starts, so after a failed installation the
  // package has to be downloaded again.
  in_background(
      state, [state, package = std::exchange(state->downloaded, nullptr)] { return put_in_place(*state, *package); },
      [state, reply = std::make_shared<Reply>(std::move(reply))](Status installed) {
        state->busy = false;
        if (!installed) return reply->fail(installed.error());
        reply->ok();
      });
}

void Updater::download_and_install(Reply reply) {
  auto state = state_;
  if (auto why = why_not_installable(state->site)) return reply.fail(*why);
  if (!state->offered) return reply.fail("there is no update to install: check for one first");
  if (state->busy) return reply.fail("an update is already being downloaded or installed");
  state->busy = true;
  in_background(
      state,
      [state, release = *state->offered]() -> Status {
        // The package stays local to this worker; `downloaded` keeps whatever an earlier download
        // left there.
        auto package = fetch(*state, release);
        if (!package) return failed(package.error());
        return put_in_place(*state, *package);
      },
      [state, reply = std::make_shared<Reply>(std::move(reply))](Status installed) {
        state->busy = false;
        if (!installed) return reply->fail(installed.error());
        reply->ok();
      });
}

}  // namespace veldrane::update
