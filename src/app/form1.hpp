#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/build_time_settings.hpp"
#include "app/caption_fit.hpp"
#include "app/contrast_watch.hpp"
#include "app/field_text.hpp"
#include "app/focus_chain.hpp"
#include "app/form_scale.hpp"
#include "app/limited_entry.hpp"
#include "app/on_screen_keyboard.hpp"
#include "app/password_entry.hpp"
#include "app/phone_window.hpp"
#include "app/software_drawing.hpp"
#include "app/text_size_watch.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"
#include "layout/display_style.hpp"
#include "layout/twips_layout.hpp"
#include "service/random_fraction.hpp"
#include "status/strip/status_viewport.hpp"

G_BEGIN_DECLS

// The program's only window.
#define VELTRANE_TYPE_FORM1 (veltrane_form1_get_type())
G_DECLARE_FINAL_TYPE(VeltraneForm1, veltrane_form1, VELTRANE, FORM1, GtkWindow)

G_END_DECLS

namespace veltrane {

class Form1;

// A new window of the program, which GTK owns as it owns every window. What the window does is
// its Form1's, made with it and let go of as the window is disposed.
VeltraneForm1* NewForm1(BuildTimeSettings settings, std::unique_ptr<RandomFraction> random,
                        std::function<void()> quit,
                        std::vector<std::string> environment_for_children = CurrentEnvironment());
// The window's Form1; none once the window has been disposed.
Form1* Form1Of(VeltraneForm1* window);

class FieldNotFound : public std::runtime_error {
 public:
  explicit FieldNotFound(const std::string& name)
      : std::runtime_error("没有名为 " + name + " 的字段") {}
};

// What the program's window does, and the controls it holds. Handlers touch field texts only
// through TextOf and SetText.
class Form1 {
 public:
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  GtkWindow* window() const { return m_window; }

  // The load event: the status strip starts loading the start page.
  void Load();

  std::string TextOf(const std::string& field_name) const;
  void SetText(const std::string& field_name, const std::string& text);

  StatusViewport& status() { return m_Frame1; }
  GtkWidget* ControlNamed(const std::string& name);

 private:
  friend struct SignalTable;  // holds each handler against its signal
  friend VeltraneForm1* NewForm1(BuildTimeSettings, std::unique_ptr<RandomFraction>,
                                 std::function<void()>, std::vector<std::string>);
  // Fills `window`, which holds it.
  Form1(GtkWindow* window, BuildTimeSettings settings, std::unique_ptr<RandomFraction> random,
        std::function<void()> quit, std::vector<std::string> environment_for_children);
  void PlaceLabel(GtkWidget* label, const char* name, TwipsBox box);
  void PlaceField(GtkWidget* field, FieldText& text, const char* name, TwipsBox box);
  void AddHiddenField(LimitedEntry& field, const char* name, int top, const char* text);
  void PlaceButton(GtkWidget* button, const char* name, int left, int top);
  void Place(GtkWidget* widget, const char* name, TwipsBox box);
  void LabelFieldBy(GtkWidget* field, GtkWidget* caption);
  void Restyle();
  int Label6FitWidth() const;

  static void OnCommand1Clicked(GtkButton* button, gpointer self);
  static void OnCommand2Clicked(GtkButton* button, gpointer self);
  static void OnCommand3Clicked(GtkButton* button, gpointer self);
  static void OnLabel6Released(GtkGestureClick* click, int presses, double x, double y,
                               gpointer self);
  void on_Command1_clicked();
  void on_Command2_clicked();
  void on_Command3_clicked();
  void on_Label6_released();

  BuildTimeSettings m_settings;
  std::unique_ptr<RandomFraction> m_random;
  std::function<void()> m_quit;
  std::vector<std::string> m_environment_for_children;

  // The window's, as the controls are: the window holds this, and lets go of it first.
  GtkWindow* m_window;
  DisplayStyle m_style;
  GtkWidget* m_client_area = gtk_fixed_new();
  TwipsLayout m_layout{GTK_FIXED(m_client_area), TextSizeWatch::Current()};
  GtkWidget *m_Label1 = gtk_label_new("号码："), *m_Label2 = gtk_label_new("你的电话："),
            *m_Label3 = gtk_label_new("对方电话："), *m_Label4 = gtk_label_new("注册密码："),
            *m_Label5 = gtk_label_new("更多免费资源、绿色软件请登陆"),
            *m_Label6 = gtk_label_new("Veltrane综合社区");
  LimitedEntry m_Text1{11}, m_Text2{13}, m_Text3{13};
  LimitedPasswordEntry m_Text4{6};
  LimitedEntry m_Text5, m_Text6, m_Text7, m_Text8, m_Text9;
  GtkWidget *m_Command1 = gtk_button_new_with_label("刷新"),
            *m_Command2 = gtk_button_new_with_label("拨打"),
            *m_Command3 = gtk_button_new_with_label("退出");
  StatusViewport m_Frame1{m_layout.xft_dpi(), m_settings.ServiceBaseAddress};
  std::map<std::string, FieldText*> m_fields;
  std::map<std::string, GtkWidget*> m_controls;
  std::unique_ptr<FocusChain> m_focus_chain;
  std::vector<SignalConnection> m_handlers;
  FormScale m_scale;  // the text size and a phone's width
  std::unique_ptr<OnScreenKeyboard> m_on_screen_keyboard;  // after the fields' own contexts
  std::unique_ptr<PhoneWindow> m_phone_window;  // once the window holds its form
  ContrastWatch m_contrast{m_window, [this] { Restyle(); }};
};

}  // namespace veltrane
