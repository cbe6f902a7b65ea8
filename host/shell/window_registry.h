// The main window, for dialogs that need a parent. Main thread only.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace pigmora::shell {

GtkWindow* main_window();
void set_main_window(GtkWindow* window);

}  // namespace pigmora::shell
