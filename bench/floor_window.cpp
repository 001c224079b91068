// The floor the program is measured against: a bare GTK 4 window of the same size whose only
// content is one WebKitWebView with WebKit's default settings, clipped the same way and loading
// the same start page; one button loads the same call address, so that presses compare too.
#include <gtkmm/application.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include "status/strip/clip_frame.hpp"

int main() {
  auto application =
      Gtk::Application::create("net.veltrane.PhoneFloor", Gio::Application::Flags::NON_UNIQUE);
  std::unique_ptr<Gtk::Window> window;
  application->signal_activate().connect([&] {
    window = std::make_unique<Gtk::Window>();
    window->set_title("floor 无限回拨");
    window->set_resizable(false);
    auto* area = Gtk::make_managed<Gtk::Fixed>();
    area->set_size_request(308, 186);
    auto* strip = Gtk::make_managed<veltrane::ClipFrame>();
    strip->set_size_request(265, 25);
    Gtk::Widget* view = Glib::wrap(webkit_web_view_new());
    strip->SetChild(*view);
    strip->MoveChild(-8, -16, 1032, 161);
    area->put(*strip, 16, 120);
    auto* dial = Gtk::make_managed<Gtk::Button>("拨打");
    dial->set_size_request(57, 25);
    area->put(*dial, 216, 40);
    dial->signal_clicked().connect([view] {
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view->gobj()), VELTRANE_BENCH_CALL_ADDRESS);
    });
    window->set_child(*area);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view->gobj()), VELTRANE_BENCH_START_PAGE);
    application->add_window(*window);
    window->present();
  });
  return application->run(0, nullptr);
}
