#include "app/form1.hpp"

#include <gtkmm/gestureclick.h>

#include "app/field_content.hpp"
#include "app/form1_style.hpp"
#include "app/identity.hpp"
#include "link/community_link.hpp"
#include "service/account_number.hpp"
#include "service/request_addresses.hpp"
#include "status/assistive/accessible.hpp"

namespace veltrane {

namespace {
constexpr int kClientWidth = 4620, kClientHeight = 2790;
constexpr int kButtonWidth = 855, kButtonHeight = 375;
constexpr int kHiddenLeft = 120, kHiddenWidth = 1695, kHiddenHeight = 270;
constexpr int kLabel6Width = 1575;
}  // namespace

Form1::Form1(Settings settings, std::unique_ptr<RandomFraction> random,
             std::function<void()> quit, std::vector<std::string> environment_for_children)
    : m_settings(std::move(settings)),
      m_random(std::move(random)),
      m_quit(std::move(quit)),
      m_environment_for_children(std::move(environment_for_children)) {
  m_layout.OnScale([this](int) { Restyle(); });
  set_name("Form1");
  set_title(std::string(kProductName) + " - 无限回拨");
  set_resizable(false);
  m_layout.Size(m_client_area, kClientWidth, kClientHeight);
  set_child(m_client_area);

  // Labels go in first: they lie beneath the fields that overlap them.
  PlaceLabel(m_Label1, "Label1", {720, 120, 855, 255});
  PlaceLabel(m_Label2, "Label2", {360, 480, 975, 255});
  PlaceLabel(m_Label3, "Label3", {360, 840, 975, 255});
  PlaceLabel(m_Label4, "Label4", {360, 1200, 1095, 255});
  PlaceLabel(m_Label5, "Label5", {120, 2450, 2895, 255});
  PlaceLabel(m_Label6, "Label6", {3000, 2400, kLabel6Width, 375});
  m_layout.OnScale([this](int) { FitCaptionToWidth(m_Label6, m_layout.Pixels(kLabel6Width)); });

  PlaceField(m_Text1, m_Text1.field_text(), "Text1", {1320, 120, 1695, 270});
  PlaceButton(m_Command1, "Command1", 3240, 120);
  PlaceField(m_Text2, m_Text2.field_text(), "Text2", {1320, 480, 1695, 270});
  PlaceButton(m_Command2, "Command2", 3240, 600);
  PlaceField(m_Text3, m_Text3.field_text(), "Text3", {1320, 840, 1695, 270});
  PlaceButton(m_Command3, "Command3", 3240, 1080);
  PlaceField(m_Text4, m_Text4.field_text(), "Text4", {1320, 1200, 1695, 270});
  // The group box sizes itself, and its contents, at each text size.
  m_layout.Put(m_Frame1, 120, 1560);
  m_layout.OnScale([this](int xft_dpi) { m_Frame1.ScaleTo(xft_dpi); });
  m_controls.emplace("Frame1", &m_Frame1);
  m_controls.emplace("Frame2", &m_Frame1.Frame2());
  m_controls.emplace("WebBrowser1", &m_Frame1.WebBrowser1());

  AddHiddenField(m_Text5, "Text5", 3480, "1359");
  AddHiddenField(m_Text6, "Text6", 3570, "");
  AddHiddenField(m_Text7, "Text7", 3660, "&password=");
  AddHiddenField(m_Text8, "Text8", 3750, "&master=");
  AddHiddenField(m_Text9, "Text9", 3840, "&target=");

  DeclareContent(m_Text1, FieldContent::AccountNumber);
  DeclareContent(m_Text2, FieldContent::PhoneNumber);
  DeclareContent(m_Text3, FieldContent::PhoneNumber);
  DeclareContent(m_Text4, FieldContent::Password);
  LabelFieldBy(m_Text1, m_Label1);
  LabelFieldBy(m_Text2, m_Label2);
  LabelFieldBy(m_Text3, m_Label3);
  LabelFieldBy(m_Text4, m_Label4);
  m_focus_chain = std::make_unique<FocusChain>(
      *this, std::vector<Gtk::Widget*>{&m_Text1, &m_Command1, &m_Text2, &m_Text3, &m_Text4,
                                       &m_Command2, &m_Frame1.WebBrowser1(), &m_Command3});
  set_focus(m_Text1);
  accessible::SetRole(m_client_area, GTK_ACCESSIBLE_ROLE_GROUP);
  accessible::Name(m_client_area, kProductName);
  accessible::QuietLabelActions(m_client_area);

  m_Command1.signal_clicked().connect(sigc::mem_fun(*this, &Form1::on_Command1_clicked));
  m_Command2.signal_clicked().connect(sigc::mem_fun(*this, &Form1::on_Command2_clicked));
  m_Command3.signal_clicked().connect(sigc::mem_fun(*this, &Form1::on_Command3_clicked));
  auto link_click = Gtk::GestureClick::create();
  link_click->set_button(GDK_BUTTON_PRIMARY);
  link_click->signal_released().connect(sigc::mem_fun(*this, &Form1::on_Label6_released));
  m_Label6.add_controller(link_click);
}

void Form1::Restyle() { m_style.Load(Form1Css(m_layout.xft_dpi(), m_contrast.Colours())); }

void Form1::Load() { m_Frame1.ShowInStatusView(m_settings.StartPageAddress); }

std::string Form1::TextOf(const std::string& field_name) const {
  const auto found = m_fields.find(field_name);
  if (found == m_fields.end()) throw FieldNotFound(field_name);
  return found->second->Text();
}

void Form1::SetText(const std::string& field_name, const std::string& text) {
  const auto found = m_fields.find(field_name);
  if (found == m_fields.end()) throw FieldNotFound(field_name);
  found->second->SetProgramText(text);
}

Gtk::Widget* Form1::ControlNamed(const std::string& name) {
  const auto found = m_controls.find(name);
  return found == m_controls.end() ? nullptr : found->second;
}

void Form1::Place(Gtk::Widget& widget, const char* name, TwipsBox box) {
  widget.set_name(name);
  m_controls.emplace(name, &widget);
  m_layout.Put(widget, box);
}

void Form1::PlaceLabel(Gtk::Label& label, const char* name, TwipsBox box) {
  label.add_css_class("caption");
  label.set_xalign(0.0f);
  label.set_yalign(0.0f);
  Place(label, name, box);
}

void Form1::PlaceField(Gtk::Widget& field, FieldText& text, const char* name, TwipsBox box) {
  m_fields.emplace(name, &text);
  Place(field, name, box);
}

void Form1::AddHiddenField(LimitedEntry& field, const char* name, int top, const char* text) {
  field.field_text().SetProgramText(text);
  field.set_visible(false);
  m_fields.emplace(name, &field.field_text());
  Place(field, name, {kHiddenLeft, top, kHiddenWidth, kHiddenHeight});
}

void Form1::PlaceButton(Gtk::Button& button, const char* name, int left, int top) {
  Place(button, name, {left, top, kButtonWidth, kButtonHeight});
}

void Form1::LabelFieldBy(Gtk::Widget& field, Gtk::Label& caption) {
  gtk_accessible_update_relation(GTK_ACCESSIBLE(field.gobj()), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                 caption.gobj(), nullptr, -1);
}

void Form1::on_Command1_clicked() {
  const double k = NewAccountNumber(*m_random);
  SetText("Text6", WholeNumberText(k));
  SetText("Text1", JoinAccountNumber(TextOf("Text5"), TextOf("Text6")));
  m_Frame1.ShowInStatusView(RegistrationAddress(m_settings.ServiceBaseAddress, TextOf("Text1")));
}

void Form1::on_Command2_clicked() {
  // Designated initialisers run in order, so the fields are read in the order the service
  // defines for the call.
  const CallRequestTexts texts{
      .account_number = TextOf("Text1"),
      .password_key = TextOf("Text7"),
      .password = TextOf("Text4"),
      .master_key = TextOf("Text8"),
      .own_number = TextOf("Text2"),
      .target_key = TextOf("Text9"),
      .other_number = TextOf("Text3"),
  };
  m_Frame1.ShowInStatusView(CallAddress(m_settings.ServiceBaseAddress, texts));
}

void Form1::on_Command3_clicked() { m_quit(); }

void Form1::on_Label6_released(int, double, double) {
  OpenCommunitySite(m_settings.BrowserProgramPath, m_settings.CommunitySiteAddress,
                    m_environment_for_children);
}

}  // namespace veltrane
