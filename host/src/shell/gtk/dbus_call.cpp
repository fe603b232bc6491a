/*
 * Gets the session bus and then makes one method call on it, neither step blocking. dbus_call()
 * packs its arguments into a heap record that travels as user data through on_bus and on_reply;
 * whichever of the two ends the call runs `done` and frees the record, so an answer or an error is
 * reported once.
 */
#include "shell/gtk/dbus_call.hpp"

#include <memory>

namespace veldrane::shell::gtk {

namespace {

struct PendingCall {
  // The target's strings and `reply_type` are kept as bare pointers until on_bus reads them, so
  // they must live that long; literals do.
  DbusTarget target;
  GVariant* parameters;
  const GVariantType* reply_type;
  int timeout_ms;
  DbusDone done;
  ~PendingCall() {
    if (parameters) g_variant_unref(parameters);
  }
};

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    std::string text = error ? error->message : "unknown D-Bus error";
    if (error) g_error_free(error);
    call->done(nullptr, text);
    return;
  }
  call->done(reply, {});
  g_variant_unref(reply);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    std::string text = std::string("no session bus: ") + (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    call->done(nullptr, text);
    delete call;
    return;
  }
  const auto& t = call->target;
  g_dbus_connection_call(bus, t.bus_name, t.object_path, t.interface_name, t.method, call->parameters,
                         call->reply_type, G_DBUS_CALL_FLAGS_NONE, call->timeout_ms, nullptr, on_reply, call);
  // The call in flight holds its own reference to the connection, so this one can go.
  g_object_unref(bus);
}

}  // namespace

void dbus_call(const DbusTarget& target, GVariant* parameters, const GVariantType* reply_type, int timeout_ms,
               DbusDone done) {
  auto* call = new PendingCall{target, parameters ? g_variant_ref_sink(parameters) : nullptr, reply_type,
                               timeout_ms, std::move(done)};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, call);
}

}  // namespace veldrane::shell::gtk
