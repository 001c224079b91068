#include "app/form1.hpp"

#include <utility>

#include "app/field_content.hpp"
#include "app/fitting_title.hpp"
#include "app/form1_style.hpp"
#include "app/identity.hpp"
#include "link/community_link.hpp"
#include "service/account_number.hpp"
#include "service/request_addresses.hpp"
#include "status/assistive/accessible.hpp"

struct _VeltraneForm1 {
  GtkWindow parent_instance;

  veltrane::Form1* form;
};

G_DEFINE_FINAL_TYPE(VeltraneForm1, veltrane_form1, GTK_TYPE_WINDOW)

namespace {

void Dispose(GObject* object) {
  // Before GTK lets go of the controls, which it holds.
  delete std::exchange(VELTRANE_FORM1(object)->form, nullptr);
  G_OBJECT_CLASS(veltrane_form1_parent_class)->dispose(object);
}

void Realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(veltrane_form1_parent_class)->realize(widget);
  veltrane_fitting_title_put_in(GTK_WINDOW(widget));
}

}  // namespace

static void veltrane_form1_class_init(VeltraneForm1Class* klass) {
  G_OBJECT_CLASS(klass)->dispose = Dispose;
  GTK_WIDGET_CLASS(klass)->realize = Realize;
}

static void veltrane_form1_init(VeltraneForm1*) {}

namespace veltrane {

namespace {
constexpr int kClientWidth = 4620, kClientHeight = 2790;
constexpr int kButtonWidth = 855, kButtonHeight = 375;
constexpr int kHiddenLeft = 120, kHiddenWidth = 1695, kHiddenHeight = 270;
constexpr int kLabel6Width = 1575;
}  // namespace

VeltraneForm1* NewForm1(BuildTimeSettings settings, std::unique_ptr<RandomFraction> random,
                        std::function<void()> quit,
                        std::vector<std::string> environment_for_children) {
  auto* window = VELTRANE_FORM1(g_object_new(VELTRANE_TYPE_FORM1, nullptr));
  try {
    window->form = new Form1(GTK_WINDOW(window), std::move(settings), std::move(random),
                             std::move(quit), std::move(environment_for_children));
  } catch (...) {
    gtk_window_destroy(GTK_WINDOW(window));
    throw;
  }
  return window;
}

Form1* Form1Of(VeltraneForm1* window) { return window->form; }

Form1::Form1(GtkWindow* window, BuildTimeSettings settings, std::unique_ptr<RandomFraction> random,
             std::function<void()> quit, std::vector<std::string> environment_for_children)
    : m_settings(std::move(settings)),
      m_random(std::move(random)),
      m_quit(std::move(quit)),
      m_environment_for_children(std::move(environment_for_children)),
      m_window(window),
      m_scale(window, kClientWidth, [this](int xft_dpi) { m_layout.ScaleTo(xft_dpi); }) {
  m_layout.OnScale([this](int) { Restyle(); });
  gtk_widget_set_name(GTK_WIDGET(window), "Form1");
  gtk_window_set_title(window, (std::string(kProductName) + " - 无限回拨").c_str());
  gtk_window_set_resizable(window, FALSE);
  m_layout.Size(m_client_area, kClientWidth, kClientHeight);
  gtk_window_set_child(window, m_client_area);
  m_phone_window = std::make_unique<PhoneWindow>(window, m_client_area, kClientWidth);

  // Labels go in first: they lie beneath the fields that overlap them.
  PlaceLabel(m_Label1, "Label1", {720, 120, 855, 255});
  PlaceLabel(m_Label2, "Label2", {360, 480, 975, 255});
  PlaceLabel(m_Label3, "Label3", {360, 840, 975, 255});
  PlaceLabel(m_Label4, "Label4", {360, 1200, 1095, 255});
  PlaceLabel(m_Label5, "Label5", {120, 2450, 2895, 255});
  PlaceLabel(m_Label6, "Label6", {3000, 2400, kLabel6Width, 375});
  m_layout.OnScale(
      [this](int) { FitCaptionToWidth(GTK_LABEL(m_Label6), Label6FitWidth()); });

  PlaceField(m_Text1.widget(), m_Text1.field_text(), "Text1", {1320, 120, 1695, 270});
  PlaceButton(m_Command1, "Command1", 3240, 120);
  PlaceField(m_Text2.widget(), m_Text2.field_text(), "Text2", {1320, 480, 1695, 270});
  PlaceButton(m_Command2, "Command2", 3240, 600);
  PlaceField(m_Text3.widget(), m_Text3.field_text(), "Text3", {1320, 840, 1695, 270});
  PlaceButton(m_Command3, "Command3", 3240, 1080);
  PlaceField(m_Text4.widget(), m_Text4.field_text(), "Text4", {1320, 1200, 1695, 270});
  // The group box sizes itself, and its contents, at each text size.
  m_layout.Put(m_Frame1.widget(), 120, 1560);
  m_layout.OnScale([this](int xft_dpi) { m_Frame1.ScaleTo(xft_dpi, m_scale.Zoom()); });
  m_controls.emplace("Frame1", m_Frame1.widget());
  m_controls.emplace("Frame2", m_Frame1.Frame2());
  m_controls.emplace("WebBrowser1", m_Frame1.WebBrowser1());

  AddHiddenField(m_Text5, "Text5", 3480, "1359");
  AddHiddenField(m_Text6, "Text6", 3570, "");
  AddHiddenField(m_Text7, "Text7", 3660, "&password=");
  AddHiddenField(m_Text8, "Text8", 3750, "&master=");
  AddHiddenField(m_Text9, "Text9", 3840, "&target=");

  DeclareContent(m_Text1.widget(), FieldContent::AccountNumber);
  DeclareContent(m_Text2.widget(), FieldContent::PhoneNumber);
  DeclareContent(m_Text3.widget(), FieldContent::PhoneNumber);
  DeclareContent(m_Text4.widget(), FieldContent::Password);
  m_on_screen_keyboard = std::make_unique<OnScreenKeyboard>(
      m_Text4.widget(), std::vector<GtkWidget*>{m_Text1.widget(), m_Text2.widget(), m_Text3.widget()});
  LabelFieldBy(m_Text1.widget(), m_Label1);
  LabelFieldBy(m_Text2.widget(), m_Label2);
  LabelFieldBy(m_Text3.widget(), m_Label3);
  LabelFieldBy(m_Text4.widget(), m_Label4);
  m_focus_chain = std::make_unique<FocusChain>(
      GTK_WIDGET(window),
      std::vector<GtkWidget*>{m_Text1.widget(), m_Command1, m_Text2.widget(), m_Text3.widget(),
                              m_Text4.widget(), m_Command2, m_Frame1.WebBrowser1(), m_Command3});
  gtk_window_set_focus(window, m_Text1.widget());
  accessible::SetRole(m_client_area, GTK_ACCESSIBLE_ROLE_GROUP);
  accessible::Name(m_client_area, kProductName);
  accessible::QuietLabelActions(m_client_area);

  m_handlers.push_back(
      Connect<&Form1::OnCommand1Clicked>(m_Command1, "clicked", this, G_CONNECT_AFTER));
  m_handlers.push_back(
      Connect<&Form1::OnCommand2Clicked>(m_Command2, "clicked", this, G_CONNECT_AFTER));
  m_handlers.push_back(
      Connect<&Form1::OnCommand3Clicked>(m_Command3, "clicked", this, G_CONNECT_AFTER));
  GtkGesture* link_click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(link_click), GDK_BUTTON_PRIMARY);
  m_handlers.push_back(
      Connect<&Form1::OnLabel6Released>(link_click, "released", this, G_CONNECT_AFTER));
  gtk_widget_add_controller(m_Label6, GTK_EVENT_CONTROLLER(link_click));
}

// Zoomed beyond the text size (a phone's width), the caption's fractional size is hinted anew
// once GTK draws it at the window's scale, a pixel wider on GTK 4.18: it keeps one to spare.
int Form1::Label6FitWidth() const {
  return m_layout.Pixels(kLabel6Width) - (m_scale.Zoom() > 1.0 ? 1 : 0);
}

void Form1::Restyle() {
  m_style.Load(Form1Css(m_layout.xft_dpi(), m_scale.Zoom(), m_contrast.Colours()));
}

void Form1::Load() { m_Frame1.ShowInStatusView(m_settings.StartPageAddress); }

// An unknown name throws, so a misspelt one cannot pass for an empty field and end up in a service
// address.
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

// Unlike TextOf, answers an unknown name with null, which the caller has to check.
GtkWidget* Form1::ControlNamed(const std::string& name) {
  const auto found = m_controls.find(name);
  return found == m_controls.end() ? nullptr : found->second;
}

// The name serves as the widget's CSS id, matched by rules such as #Text1, and as the key in
// m_controls. Keep names unique: emplace keeps the first entry, so a second widget of the same
// name would be placed but never found.
void Form1::Place(GtkWidget* widget, const char* name, TwipsBox box) {
  gtk_widget_set_name(widget, name);
  m_controls.emplace(name, widget);
  m_layout.Put(widget, box);
}

void Form1::PlaceLabel(GtkWidget* label, const char* name, TwipsBox box) {
  gtk_widget_add_css_class(label, "caption");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  Place(label, name, box);
}

// Stores a pointer to the text, not a copy, so `text` must live as long as m_fields. The form's
// own entries do.
void Form1::PlaceField(GtkWidget* field, FieldText& text, const char* name, TwipsBox box) {
  m_fields.emplace(name, &text);
  Place(field, name, box);
}

void Form1::AddHiddenField(LimitedEntry& field, const char* name, int top, const char* text) {
  field.field_text().SetProgramText(text);
  gtk_widget_set_visible(field.widget(), FALSE);
  m_fields.emplace(name, &field.field_text());
  Place(field.widget(), name, {kHiddenLeft, top, kHiddenWidth, kHiddenHeight});
}

void Form1::PlaceButton(GtkWidget* button, const char* name, int left, int top) {
  Place(button, name, {left, top, kButtonWidth, kButtonHeight});
}

// The null ends the list of captions and the -1 ends the list of relations; GTK reads past the
// arguments if either is left out.
void Form1::LabelFieldBy(GtkWidget* field, GtkWidget* caption) {
  gtk_accessible_update_relation(GTK_ACCESSIBLE(field), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                 caption, nullptr, -1);
}

void Form1::OnCommand1Clicked(GtkButton*, gpointer self) {
  static_cast<Form1*>(self)->on_Command1_clicked();
}

void Form1::OnCommand2Clicked(GtkButton*, gpointer self) {
  static_cast<Form1*>(self)->on_Command2_clicked();
}

void Form1::OnCommand3Clicked(GtkButton*, gpointer self) {
  static_cast<Form1*>(self)->on_Command3_clicked();
}

void Form1::OnLabel6Released(GtkGestureClick*, int, double, double, gpointer self) {
  static_cast<Form1*>(self)->on_Label6_released();
}

// The order matters, as each step reads back what an earlier one stored: the new number goes into
// Text6, Text5 and Text6 are joined into Text1, and the address is built from Text1. Whatever the
// user had typed in Text1 is replaced.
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
  // The strip loads the address, so the service's answer shows there; nothing is returned to this
  // handler.
  m_Frame1.ShowInStatusView(CallAddress(m_settings.ServiceBaseAddress, texts));
}

// The form does not end the program itself; it calls what its creator passed in.
void Form1::on_Command3_clicked() { m_quit(); }

// Hands on the stored environment, not the process's current one, so the browser does not pick up
// settings made for this program's own drawing.
void Form1::on_Label6_released() {
  OpenCommunitySite(m_settings.BrowserProgramPath, m_settings.CommunitySiteAddress,
                    m_environment_for_children);
}

}  // namespace veltrane
