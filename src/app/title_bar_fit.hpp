#pragma once

#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace veltrane {

// Where GTK draws the window's title bar itself (Wayland, or GTK_CSD=1 on X11), the title gives
// way to the form: it is shortened with an ellipsis, as window managers shorten a title, and
// never widens a window whose size is its form's, whatever buttons the desktop's layout puts
// beside it. Where the window manager draws the title bar, it is left alone.
class TitleBarFit {
 public:
  explicit TitleBarFit(Gtk::Window& window);
  TitleBarFit(const TitleBarFit&) = delete;
  TitleBarFit& operator=(const TitleBarFit&) = delete;

 private:
  // A title that asks for no more width than its shortest form.
  class Title : public Gtk::Label {
   protected:
    void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                       int& minimum_baseline, int& natural_baseline) const override;
  };

  void OnRealize();

  Gtk::Window& m_window;
  Title m_title;
};

}  // namespace veltrane
