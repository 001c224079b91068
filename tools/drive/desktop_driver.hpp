#pragma once

// Drives the built program as a person would: its own Xvfb display or Wayland compositor, its
// own session bus and desktop settings, real X input through xdotool, screenshots through
// ImageMagick, and the process tree through /proc. One concern to a file.

#include "bus_monitor.hpp"
#include "chinese_input_method.hpp"
#include "file_scan.hpp"
#include "gnome_session.hpp"
#include "launched_program.hpp"
#include "memory_use.hpp"
#include "private_namespaces.hpp"
#include "processes.hpp"
#include "program_under_test.hpp"
#include "screenshot.hpp"
#include "session_bus.hpp"
#include "settings_portal.hpp"
#include "virtual_display.hpp"
#include "wayland_compositor.hpp"
#include "window_points.hpp"
#include "x_windows.hpp"
#include "xfce_settings.hpp"
#include "xsettings_daemon.hpp"
