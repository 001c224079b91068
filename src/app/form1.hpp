#pragma once

#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/caption_fit.hpp"
#include "app/contrast_watch.hpp"
#include "app/drawing_choice.hpp"
#include "app/field_text.hpp"
#include "app/focus_chain.hpp"
#include "app/limited_entry.hpp"
#include "app/password_entry.hpp"
#include "app/settings.hpp"
#include "app/text_size_watch.hpp"
#include "app/title_bar_fit.hpp"
#include "service/random_fraction.hpp"
#include "status/strip/display_style.hpp"
#include "status/strip/status_viewport.hpp"
#include "status/strip/twips_layout.hpp"

namespace veltrane {

class FieldNotFound : public std::runtime_error {
 public:
  explicit FieldNotFound(const std::string& name) : std::runtime_error("没有名为 " + name + " 的字段") {}
};

// The program's only window. Handlers touch field texts only through TextOf and SetText.
class Form1 : public Gtk::Window {
 public:
  Form1(Settings settings, std::unique_ptr<RandomFraction> random, std::function<void()> quit,
        std::vector<std::string> environment_for_children = CurrentEnvironment());

  // The load event: the status strip starts loading the start page.
  void Load();

  std::string TextOf(const std::string& field_name) const;
  void SetText(const std::string& field_name, const std::string& text);

  StatusViewport& status() { return m_Frame1; }
  Gtk::Widget* ControlNamed(const std::string& name);

 private:
  void PlaceLabel(Gtk::Label& label, const char* name, TwipsBox box);
  void PlaceField(Gtk::Widget& field, FieldText& text, const char* name, TwipsBox box);
  void AddHiddenField(LimitedEntry& field, const char* name, int top, const char* text);
  void PlaceButton(Gtk::Button& button, const char* name, int left, int top);
  void Place(Gtk::Widget& widget, const char* name, TwipsBox box);
  void LabelFieldBy(Gtk::Widget& field, Gtk::Label& caption);
  void Restyle();

  void on_Command1_clicked();
  void on_Command2_clicked();
  void on_Command3_clicked();
  void on_Label6_released(int n_press, double x, double y);

  Settings m_settings;
  std::unique_ptr<RandomFraction> m_random;
  std::function<void()> m_quit;
  std::vector<std::string> m_environment_for_children;

  DisplayStyle m_style;
  Gtk::Fixed m_client_area;
  TwipsLayout m_layout{m_client_area, TextSizeWatch::Current()};
  Gtk::Label m_Label1{"号码："}, m_Label2{"你的电话："}, m_Label3{"对方电话："},
      m_Label4{"注册密码："}, m_Label5{"更多免费资源、绿色软件请登陆"}, m_Label6{"Veltrane综合社区"};
  LimitedEntry m_Text1{11}, m_Text2{13}, m_Text3{13};
  LimitedPasswordEntry m_Text4{6};
  LimitedEntry m_Text5, m_Text6, m_Text7, m_Text8, m_Text9;
  Gtk::Button m_Command1{"刷新"}, m_Command2{"拨打"}, m_Command3{"退出"};
  StatusViewport m_Frame1{m_layout.xft_dpi(), m_settings.ServiceBaseAddress};
  std::map<std::string, FieldText*> m_fields;
  std::map<std::string, Gtk::Widget*> m_controls;
  std::unique_ptr<FocusChain> m_focus_chain;
  TextSizeWatch m_text_size{*this, [this](int xft_dpi) { m_layout.ScaleTo(xft_dpi); }};
  TitleBarFit m_title_bar_fit{*this};
  ContrastWatch m_contrast{*this, [this] { Restyle(); }};
};

}  // namespace veltrane
