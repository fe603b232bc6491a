// notification.*: desktop notifications through the freedesktop notification
// service on the session bus. Permission on Linux means the service answers.

#include "shell/app_identity.hpp"
#include "shell/gtk/dbus_call.hpp"
#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"
#include "shell/notification_text.hpp"

#include <memory>
#include <string>

namespace veldrane::shell::gtk {

namespace {

// Each operation makes one or two bus calls and answers the page from the last callback, so a
// handler returns before the outcome is known. Both permission operations share one probe,
// when_service_known, and differ in the form of their answer. Showing takes two steps: the
// capabilities reply decides whether the body is escaped, and then notify sends the message and
// settles the reply.
constexpr DbusTarget kServerInformation{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", "GetServerInformation"};
constexpr DbusTarget kCapabilities{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                    "org.freedesktop.Notifications", "GetCapabilities"};
constexpr DbusTarget kNotify{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                             "org.freedesktop.Notifications", "Notify"};
// Applies to each call by itself: notification.show makes two in a row, so the page may wait about
// 10 seconds for its answer.
constexpr int kTimeoutMs = 5000;

// Asks the service for its name (starting it when the bus can), then answers.
void when_service_known(std::function<void(bool reachable)> answer) {
  // The four strings of the reply are not read; a null reply, whatever the error, counts as
  // unreachable.
  dbus_call(kServerInformation, nullptr, G_VARIANT_TYPE("(ssss)"), kTimeoutMs,
            [answer = std::move(answer)](GVariant* reply, const std::string&) { answer(reply != nullptr); });
}

// Expects the "(as)" tuple that the GetCapabilities call asks for.
bool reads_markup(GVariant* capabilities) {
  GVariantIter* names = nullptr;
  g_variant_get(capabilities, "(as)", &names);
  bool found = false;
  // "&s" lends a pointer into capabilities, so no name is freed here; the iterator itself is
  // allocated by g_variant_get and has to be.
  const gchar* name = nullptr;
  while (g_variant_iter_loop(names, "&s", &name)) found = found || kBodyMarkupCapability == name;
  g_variant_iter_free(names);
  return found;
}

void notify(const std::string& summary, const std::string& body, const std::shared_ptr<Reply>& pending) {
  GVariantBuilder actions, hints;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(kAppIdentifier).c_str()));
  // Building the tuple consumes both builders, so neither is cleared afterwards. The 0 asks for a
  // new notification instead of replacing an earlier one, and -1 leaves the expiry time to the
  // server.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", std::string(kProductName).c_str(), 0u, "", summary.c_str(),
                                       body.c_str(), &actions, &hints, -1);
  dbus_call(kNotify, parameters, G_VARIANT_TYPE("(u)"), kTimeoutMs, [pending](GVariant* answer, const std::string& error) {
    // Success means the server accepted the notification; the id it returns is dropped.
    if (answer) return pending->ok();
    pending->fail("notification.show: " + error);
  });
}

}  // namespace

void register_notification_facility(GtkAppShell& shell) {
  shell.register_operation("notification.isPermissionGranted", [](const Json&, Reply reply) {
    // std::function needs a copyable callable, so the lambda holds the reply through a shared
    // pointer.
    auto pending = std::make_shared<Reply>(std::move(reply));
    when_service_known([pending](bool reachable) { pending->ok(reachable); });
  });

  // Shows no prompt: the answer comes from the same probe as isPermissionGranted.
  shell.register_operation("notification.requestPermission", [](const Json&, Reply reply) {
    auto pending = std::make_shared<Reply>(std::move(reply));
    when_service_known([pending](bool reachable) { pending->ok(reachable ? "granted" : "denied"); });
  });

  shell.register_operation("notification.show", [](const Json& args, Reply reply) {
    auto title = args.find("title");
    if (title == args.end() || !title->is_string()) return reply.fail("notification.show: title must be a string");
    auto body = args.find("body");
    // The body is optional: missing or null becomes an empty text, while a number, say, is
    // refused.
    if (body != args.end() && !body->is_null() && !body->is_string()) {
      return reply.fail("notification.show: body must be a string");
    }
    auto pending = std::make_shared<Reply>(std::move(reply));
    std::string summary = title->get<std::string>();
    std::string body_text = body != args.end() && body->is_string() ? body->get<std::string>() : "";
    // Whether the server reads the body as markup decides how it is sent.
    dbus_call(kCapabilities, nullptr, G_VARIANT_TYPE("(as)"), kTimeoutMs,
              [pending, summary = std::move(summary), body_text = std::move(body_text)](GVariant* answer,
                                                                                        const std::string&) {
                // A failed capabilities call counts as no markup, so the body goes out unescaped
                // and the notification is still attempted.
                const bool markup = answer && reads_markup(answer);
                notify(summary, markup ? escape_markup(body_text) : body_text, pending);
              });
  });
}

}  // namespace veldrane::shell::gtk
