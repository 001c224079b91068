#pragma once

#include <gio/gio.h>

namespace veltrane {

// Gives the program's windows its icon, from the icons built into the program as well as the
// installed ones. The icon theme is read on a worker thread while the window is built, so the
// window does not read it on the main thread as it maps. GTK must be initialised, and the
// application not yet started.
void ShowWindowIcon(GApplication* application);

}  // namespace veltrane
