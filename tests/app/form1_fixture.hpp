#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/form1.hpp"
#include "support/wait_until.hpp"

namespace veltrane::testing {

class PinnedFraction : public RandomFraction {
 public:
  explicit PinnedFraction(float r) : r(r) {}
  void ReseedFromClock() override {}
  float Next() override { return r; }
  float r;
};

inline BuildTimeSettings OfflineSettings() {
  // Port 9 (discard) on loopback: a request that escapes goes nowhere.
  return BuildTimeSettings{.ServiceBaseAddress = "http://127.0.0.1:9",
                           .StartPageAddress = "about:blank",
                           .CommunitySiteAddress = "http://127.0.0.1:9/",
                           .BrowserProgramPath = "/bin/true"};
}

// What the strip was last asked to load; empty before its first load.
inline std::string StripAddressOf(Form1& form) {
  const char* uri = webkit_web_view_get_uri(form.status().web_view());
  return uri == nullptr ? "" : uri;
}

// A window of the program, destroyed as the test ends.
class OwnForm1 {
 public:
  OwnForm1(BuildTimeSettings settings, std::unique_ptr<RandomFraction> random,
           std::function<void()> quit)
      : m_window(NewForm1(std::move(settings), std::move(random), std::move(quit))) {}
  ~OwnForm1() { gtk_window_destroy(GTK_WINDOW(m_window)); }
  OwnForm1(const OwnForm1&) = delete;
  OwnForm1& operator=(const OwnForm1&) = delete;

  Form1& form() const { return *Form1Of(m_window); }

 private:
  VeltraneForm1* m_window;
};

// A shown Form1 with its layout done.
class Form1Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    own_form.emplace(settings, std::make_unique<PinnedFraction>(0.5f), [this] { ++quits; });
    form = &own_form->form();
    gtk_window_present(form->window());
    // Under a loaded machine the first layout can come well after the map.
    ASSERT_TRUE(WaitUntil([this] {
      return gtk_widget_get_mapped(Window()) && gtk_widget_get_width(ClientArea()) == 308 &&
             gtk_widget_get_width(Control("WebBrowser1")) > 0 &&
             gtk_widget_get_width(Control("Label6")) > 0;
    }));
    ASSERT_TRUE(WaitForNextFrame(Window())) << "the window never drew";
  }
  void TearDown() override { own_form.reset(); }

  GtkWidget* Window() const { return GTK_WIDGET(form->window()); }
  // The window's child is its client area.
  GtkWidget* ClientArea() const { return gtk_window_get_child(form->window()); }
  GtkWidget* Control(const std::string& name) {
    GtkWidget* widget = form->ControlNamed(name);
    if (widget == nullptr) throw std::runtime_error("no control " + name);
    return widget;
  }
  GtkEditable* Field(const std::string& name) {
    GtkWidget* control = Control(name);
    if (!GTK_IS_EDITABLE(control)) throw std::runtime_error(name + " is no field");
    return GTK_EDITABLE(control);
  }
  // The inner text that takes what is typed and pasted into a field.
  GtkText* InnerText(const std::string& name) {
    return GTK_TEXT(gtk_editable_get_delegate(Field(name)));
  }

  BuildTimeSettings settings = OfflineSettings();
  std::optional<OwnForm1> own_form;
  Form1* form = nullptr;
  int quits = 0;
};

}  // namespace veltrane::testing
