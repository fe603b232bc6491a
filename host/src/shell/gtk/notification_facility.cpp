// notification.*: desktop notifications through the freedesktop notification
// service on the session bus. Permission on Linux means the service answers.

#include "shell/app_identity.hpp"
#include "shell/gtk/dbus_call.hpp"
#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"

#include <memory>

namespace veldrane::shell::gtk {

namespace {

constexpr DbusTarget kServerInformation{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", "GetServerInformation"};
constexpr DbusTarget kNotify{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                             "org.freedesktop.Notifications", "Notify"};
constexpr int kTimeoutMs = 5000;

// Asks the service for its name (starting it when the bus can), then answers.
void when_service_known(std::function<void(bool reachable)> answer) {
  dbus_call(kServerInformation, nullptr, G_VARIANT_TYPE("(ssss)"), kTimeoutMs,
            [answer = std::move(answer)](GVariant* reply, const std::string&) { answer(reply != nullptr); });
}

}  // namespace

void register_notification_facility(GtkAppShell& shell) {
  shell.register_operation("notification.isPermissionGranted", [](const Json&, Reply reply) {
    auto pending = std::make_shared<Reply>(std::move(reply));
    when_service_known([pending](bool reachable) { pending->ok(reachable); });
  });

  shell.register_operation("notification.requestPermission", [](const Json&, Reply reply) {
    auto pending = std::make_shared<Reply>(std::move(reply));
    when_service_known([pending](bool reachable) { pending->ok(reachable ? "granted" : "denied"); });
  });

  shell.register_operation("notification.show", [](const Json& args, Reply reply) {
    auto title = args.find("title");
    if (title == args.end() || !title->is_string()) return reply.fail("notification.show: title must be a string");
    auto body = args.find("body");
    if (body != args.end() && !body->is_null() && !body->is_string()) {
      return reply.fail("notification.show: body must be a string");
    }
    const std::string body_text = body != args.end() && body->is_string() ? body->get<std::string>() : "";
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(kAppIdentifier).c_str()));
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", std::string(kProductName).c_str(), 0u, "",
                                         title->get_ref<const std::string&>().c_str(), body_text.c_str(), &actions,
                                         &hints, -1);
    auto pending = std::make_shared<Reply>(std::move(reply));
    dbus_call(kNotify, parameters, G_VARIANT_TYPE("(u)"), kTimeoutMs, [pending](GVariant* answer, const std::string& error) {
      if (answer) return pending->ok();
      pending->fail("notification.show: " + error);
    });
  });
}

}  // namespace veldrane::shell::gtk
