#pragma once

namespace veltrane {

// Gives the program's windows its icon, from the icons built into the program as well as the
// installed ones. The icon theme is read on a worker thread while the window is built, so the
// window does not read it on the main thread as it maps. GTK must be initialised.
void ShowWindowIcon();

}  // namespace veltrane
