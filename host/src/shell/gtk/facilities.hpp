#pragma once
// The platform operations this backend answers, one registration per facility.
// Their names are those of shell/facility_operations.hpp.

namespace veldrane::shell::gtk {

class GtkAppShell;

void register_window_facility(GtkAppShell& shell);
void register_webview_facility(GtkAppShell& shell);
void register_dialog_facility(GtkAppShell& shell);
void register_opener_facility(GtkAppShell& shell);
void register_notification_facility(GtkAppShell& shell);
void register_process_facility(GtkAppShell& shell);

}  // namespace veldrane::shell::gtk
