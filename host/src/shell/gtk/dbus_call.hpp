#pragma once
// One asynchronous method call on the session bus, answered on the main thread.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace veldrane::shell::gtk {

struct DbusTarget {
  const char* bus_name;
  const char* object_path;
  const char* interface_name;
  const char* method;
};

// `done` gets the reply (owned by the caller of done only for its duration) or,
// with a null reply, the error text. A floating `parameters` is consumed.
using DbusDone = std::function<void(GVariant* reply, const std::string& error)>;

void dbus_call(const DbusTarget& target, GVariant* parameters, const GVariantType* reply_type,
               int timeout_ms, DbusDone done);

}  // namespace veldrane::shell::gtk
