// Form1 against its layout table: geometry, texts, colours, font requests, typing limits,
// masking, hidden fields and the caption relation for screen readers. Real keystrokes and
// focus order are covered by the e2e tests.

#include <gtest/gtest.h>

#include <optional>

#include "form1_fixture.hpp"
#include "support/twips_at.hpp"

namespace veltrane::testing {
namespace {

// Compares a live Form1 with tables of expected values, one parameterised test to a row, so that a
// failure names the control it concerns. Geometry is kept in twips and converted for three text
// sizes, which are applied to the open window before anything is measured. Further tables hold the
// fonts of two labels and the typing limits of four fields; single tests cover the window, the
// password mask, the hidden fields, the accessible relations and the first focus. Measurements
// depend on a finished layout, so each set-up waits for the expected size and then for a drawn
// frame.
struct Rgb {
  int red, green, blue;
};

// A twip is 1/1440 inch, so 15 of them make a pixel at 96 dpi: a width of 1695 is 113 pixels. A
// null text or an empty colour means that the row leaves it unchecked, whereas an empty text must
// match.
struct ControlRow {
  const char* name;
  const char* container;  // the widget that positions are measured from
  int left, top, width, height;  // twips
  const char* text;
  std::optional<Rgb> colour;
};

// GoogleTest finds this by argument lookup and prints the control's name for a failing row instead
// of its raw bytes.
void PrintTo(const ControlRow& row, std::ostream* out) { *out << row.name; }

// The window's child is its client area.
GtkWidget* ContainerOf(Form1& form, GtkWidget* named, const char* container) {
  // "Form1" stands for the window's client area, which is no named control, so the widget passed
  // in is ignored for it.
  if (std::string(container) == "Form1") return gtk_window_get_child(form.window());
  return named;
}

std::string TextOfControl(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_BUTTON(widget)) return gtk_button_get_label(GTK_BUTTON(widget));
  if (GTK_IS_ENTRY(widget)) return gtk_editable_get_text(GTK_EDITABLE(widget));
  return "";
}

Rgb ColourOf(GtkWidget* widget) {
  GdkRGBA rgba;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_color(gtk_widget_get_style_context(widget), &rgba);
  // Each channel runs from 0 to 1; the added half rounds to the nearest step, so that 127.99999
  // becomes 128 and is not cut to 127.
  G_GNUC_END_IGNORE_DEPRECATIONS
  return {static_cast<int>(rgba.red * 255 + 0.5), static_cast<int>(rgba.green * 255 + 0.5),
          static_cast<int>(rgba.blue * 255 + 0.5)};
}

// The desktop's text size, as the settings daemon would publish it; back to none on destruction.
class TextSize {
 public:
  explicit TextSize(int dpi) {
    // GTK takes this setting in 1024ths of a dot per inch, so 120 dpi is written as 122880. At 96
    // nothing is set, and the form keeps the size it opened with.
    if (dpi != 96) g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024, nullptr);
  }
  ~TextSize() { gtk_settings_reset_property(gtk_settings_get_default(), "gtk-xft-dpi"); }
};

class Form1Layout : public Form1Fixture,
                    public ::testing::WithParamInterface<std::tuple<int, ControlRow>> {
 protected:
  void SetUp() override {
    // Must come before the text size changes: the fixture waits for a client area 308 pixels wide,
    // which is right only at 96 dpi.
    Form1Fixture::SetUp();
    // A change while the window is open, as when the user turns on Large Text.
    text_size.emplace(std::get<0>(GetParam()));
    // The form's full size in twips; at 144 dpi this asks for 4620 × 144 / 1440 = 462 by 279
    // pixels.
    const int width = At(4620, std::get<0>(GetParam())), height = At(2790, std::get<0>(GetParam()));
    ASSERT_TRUE(WaitUntil([&] {
      return gtk_widget_get_width(ClientArea()) == width &&
             gtk_widget_get_height(ClientArea()) == height;
    })) << "the client area stayed "
        << gtk_widget_get_width(ClientArea()) << " × " << gtk_widget_get_height(ClientArea());
    // The right size of the client area alone does not show that its contents have been drawn at
    // the new text size.
    ASSERT_TRUE(WaitForNextFrame(Window()));
  }
  void TearDown() override {
    // The form goes first, so that resetting the text size does not lay out a window that is about
    // to close.
    Form1Fixture::TearDown();
    text_size.reset();
  }
  // Optional so that the setting changes in the middle of SetUp and not when the test object is
  // constructed.
  std::optional<TextSize> text_size;
};

TEST_P(Form1Layout, MatchesTheTableAtTheDesktopsTextSize) {
  const auto& [dpi, row] = GetParam();
  GtkWidget* widget = Control(row.name);
  // Asks the form directly, because the fixture's Control throws for a name without a widget.
  GtkWidget* container = ContainerOf(*form, form->ControlNamed(row.container), row.container);
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(widget, container, &bounds));
  EXPECT_EQ(bounds.origin.x, At(row.left, dpi)) << "left";
  EXPECT_EQ(bounds.origin.y, At(row.top, dpi)) << "top";
  EXPECT_EQ(bounds.size.width, Across(row.left, row.width, dpi)) << "width";
  EXPECT_EQ(bounds.size.height, Across(row.top, row.height, dpi)) << "height";
  if (GTK_IS_LABEL(widget)) {
    // The caption's type, shrunk to fit where it must be, stays inside its box.
    PangoRectangle ink, logical;
    // The ink rectangle covers the drawn glyphs and is the one compared; the logical one, which
    // includes the line's spacing, is not used.
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(widget)), &ink, &logical);
    EXPECT_GE(ink.x, 0) << "the caption starts left of its box";
    EXPECT_LE(ink.x + ink.width, Across(row.left, row.width, dpi)) << "wider than its box";
    EXPECT_GE(ink.y, 0) << "the caption starts above its box";
    EXPECT_LE(ink.y + ink.height, Across(row.top, row.height, dpi)) << "taller than its box";
  }
  if (row.text != nullptr) {
    EXPECT_EQ(TextOfControl(widget), row.text);
  }
  if (row.colour) {
    const Rgb colour = ColourOf(widget);
    EXPECT_EQ(colour.red, row.colour->red);
    EXPECT_EQ(colour.green, row.colour->green);
    EXPECT_EQ(colour.blue, row.colour->blue);
  }
}

// Three text sizes by sixteen controls give 48 tests. WebBrowser1 has negative offsets that cancel
// Frame2's own: 120 - 120 and 240 - 240 put its corner on that of Frame1. At 1032 by 161 pixels it
// is far larger than Frame2's 265 by 25.
INSTANTIATE_TEST_SUITE_P(
    Table, Form1Layout,
    ::testing::Combine(::testing::Values(96, 120, 144), ::testing::Values(
        ControlRow{"Label1", "Form1", 720, 120, 855, 255, "号码：", {}},
        ControlRow{"Text1", "Form1", 1320, 120, 1695, 270, "", Rgb{128, 128, 255}},
        ControlRow{"Command1", "Form1", 3240, 120, 855, 375, "刷新", {}},
        ControlRow{"Label2", "Form1", 360, 480, 975, 255, "你的电话：", {}},
        ControlRow{"Text2", "Form1", 1320, 480, 1695, 270, "", Rgb{255, 0, 255}},
        ControlRow{"Command2", "Form1", 3240, 600, 855, 375, "拨打", {}},
        ControlRow{"Label3", "Form1", 360, 840, 975, 255, "对方电话：", {}},
        ControlRow{"Text3", "Form1", 1320, 840, 1695, 270, "", Rgb{0, 0, 255}},
        ControlRow{"Command3", "Form1", 3240, 1080, 855, 375, "退出", {}},
        ControlRow{"Label4", "Form1", 360, 1200, 1095, 255, "注册密码：", {}},
        ControlRow{"Text4", "Form1", 1320, 1200, 1695, 270, "", Rgb{255, 0, 0}},
        ControlRow{"Frame1", "Form1", 120, 1560, 4215, 735, nullptr, {}},
        ControlRow{"Frame2", "Frame1", 120, 240, 3975, 375, nullptr, {}},
        ControlRow{"WebBrowser1", "Frame2", -120, -240, 15480, 2415, nullptr, {}},
        ControlRow{"Label5", "Form1", 120, 2450, 2895, 255, "更多免费资源、绿色软件请登陆",
                   Rgb{255, 128, 255}},
        ControlRow{"Label6", "Form1", 3000, 2400, 1575, 375, "Veltrane综合社区",
                   Rgb{255, 0, 0}})),
    [](const auto& info) {
      // Test names must be unique and without punctuation, so the row's name is joined to its
      // size, as in "Label1At96Dpi".
      return std::string(std::get<1>(info.param).name) + "At" +
             std::to_string(std::get<0>(info.param)) + "Dpi";
    });

TEST_F(Form1Fixture, ClientAreaIsFixedAt308By186) {
  EXPECT_EQ(gtk_widget_get_width(ClientArea()), 308);
  EXPECT_EQ(gtk_widget_get_height(ClientArea()), 186);
  EXPECT_FALSE(gtk_window_get_resizable(form->window()));
  EXPECT_STREQ(gtk_window_get_title(form->window()), "Veltrane免费网络电话 - 无限回拨");
}

struct FontRow {
  const char* name;
  const char* first_family;
  double points;
};

class Form1Fonts : public Form1Fixture, public ::testing::WithParamInterface<FontRow> {};

TEST_P(Form1Fonts, RequestsASongFaceBoldAtItsSize) {
  GtkWidget* label = Control(GetParam().name);
  const PangoFontDescription* font =
      pango_context_get_font_description(gtk_widget_get_pango_context(label));
  const std::string families = pango_font_description_get_family(font);
  // The family is a comma-separated list in order of preference. Without a comma, find returns
  // npos and substr yields the whole string.
  EXPECT_EQ(families.substr(0, families.find(',')), GetParam().first_family) << families;
  EXPECT_NE(families.find("Noto Serif CJK SC"), std::string::npos) << families;
  EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_BOLD);
  // Pango counts 1024 units to a point, so 9 pt is stored as 9216. An absolute size is in pixels
  // instead: 19 px × 0.75 is 14.25 pt.
  double size = pango_font_description_get_size(font) / double(PANGO_SCALE);
  if (pango_font_description_get_size_is_absolute(font)) size *= 0.75;  // px at 96 dpi to pt
  EXPECT_NEAR(size, GetParam().points, 0.2);

  // Which installed face the Chinese caption actually falls back to.
  PangoFontMap* map = pango_context_get_font_map(gtk_widget_get_pango_context(label));
  // The face found depends on the fonts installed, so it is recorded and printed but not compared;
  // only a failure to load any font fails the test.
  PangoFont* loaded = pango_font_map_load_font(map, gtk_widget_get_pango_context(label), font);
  ASSERT_NE(loaded, nullptr);
  PangoFontDescription* used = pango_font_describe(loaded);
  RecordProperty("fallback_face", pango_font_description_get_family(used));
  std::printf("%s falls back to: %s\n", GetParam().name, pango_font_description_get_family(used));
  // Freed after the last print, because the family name printed above belongs to this description.
  pango_font_description_free(used);
  g_object_unref(loaded);
}

INSTANTIATE_TEST_SUITE_P(Table, Form1Fonts,
                         ::testing::Values(FontRow{"Label5", "SimSun", 9.0},
                                           FontRow{"Label6", "SimSun-PUA", 14.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Fixture, CommunityLinkIsUnderlined) {
  GtkWidget* label = Control("Label6");
  ASSERT_TRUE(GTK_IS_LABEL(label));
  PangoAttrList* attributes = pango_layout_get_attributes(gtk_label_get_layout(GTK_LABEL(label)));
  ASSERT_NE(attributes, nullptr);
  bool underlined = false;
  GSList* all = pango_attr_iterator_get_attrs(pango_attr_list_get_iterator(attributes));
  for (GSList* it = all; it != nullptr; it = it->next) {
    auto* attribute = static_cast<PangoAttribute*>(it->data);
    // The type is checked before the cast, since only attributes with an integer value have the
    // layout of PangoAttrInt. An underline attribute can also say "none", which does not count.
    if (attribute->klass->type == PANGO_ATTR_UNDERLINE &&
        reinterpret_cast<PangoAttrInt*>(attribute)->value != PANGO_UNDERLINE_NONE) {
      underlined = true;
    }
  }
  // The caller owns both the list and the attributes in it.
  g_slist_free_full(all, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
  EXPECT_TRUE(underlined);
}

struct LimitRow {
  const char* name;
  int limit;
  bool masked;
};

class Form1Fields : public Form1Fixture, public ::testing::WithParamInterface<LimitRow> {
 protected:
  // The path that a keystroke or a paste takes into the field.
  void Type(GtkEditable* field, const std::string& text) {
    // Inserts at the field's cursor, through the inner text widget. The position handed back stays
    // in this local variable.
    int position = gtk_editable_get_position(field);
    gtk_editable_insert_text(gtk_editable_get_delegate(field), text.c_str(), -1, &position);
  }
};

TEST_P(Form1Fields, TypingStopsAtTheLimitButProgramTextsStayWhole) {
  const char* name = GetParam().name;
  GtkEditable* field = Field(name);
  const int limit = GetParam().limit;
  const std::string at_limit(limit, '7');

  // Fills the field to one short of its limit, then exactly to it, so that the "8" below is the
  // first character refused.
  Type(field, std::string(limit - 1, '7'));
  Type(field, "7");
  EXPECT_EQ(form->TextOf(name), at_limit);
  Type(field, "8");
  EXPECT_EQ(form->TextOf(name), at_limit) << "one character past the limit";

  gtk_editable_set_text(field, "");
  Type(field, std::string(limit + 5, '9'));
  EXPECT_EQ(form->TextOf(name), std::string(limit, '9')) << "a long paste keeps what fits";

  gtk_editable_set_text(field, "");
  // Four characters but twelve bytes in UTF-8: a limit that counted bytes would cut this in Text1,
  // which takes 11, and in Text4, which takes 6.
  Type(field, "密码😀é");
  EXPECT_EQ(g_utf8_strlen(form->TextOf(name).c_str(), -1), std::min(limit, 4))
      << "counts characters";

  // Four characters past the limit, set by the program and so kept whole. They are all ASCII,
  // which makes size() the number of asterisks too: ten for Text4.
  const std::string long_text = std::string(limit, '1') + "2345";
  form->SetText(name, long_text);
  EXPECT_EQ(form->TextOf(name), long_text);
  // A masked field holds only its mask; the program alone has what was typed.
  EXPECT_EQ(std::string(gtk_editable_get_text(field)),
            GetParam().masked ? std::string(long_text.size(), '*') : long_text);

  EXPECT_EQ(gtk_text_get_visibility(InnerText(name)), !GetParam().masked);
  // Zero means no limit to GTK, so the cuts above come from the form's own handling of insertions.
  EXPECT_EQ(gtk_text_get_max_length(InnerText(name)), 0)
      << "GTK's own limit would cut program texts";
}

INSTANTIATE_TEST_SUITE_P(Table, Form1Fields,
                         ::testing::Values(LimitRow{"Text1", 11, false},
                                           LimitRow{"Text2", 13, false},
                                           LimitRow{"Text3", 13, false},
                                           LimitRow{"Text4", 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Edits in the middle of the password, by every way the field changes, keep the program's text
// and the mask in step.
TEST_F(Form1Fields, ThePasswordFollowsEditsAnywhereInTheFieldAndGTKHoldsOnlyTheMask) {
  GtkEditable* field = Field("Text4");
  Type(field, "1é3");
  // Positions count characters, not bytes, so the emoji goes between "1" and "é" and then takes up
  // one position itself.
  gtk_editable_set_position(field, 1);
  Type(field, "😀");
  EXPECT_EQ(form->TextOf("Text4"), "1😀é3");
  gtk_editable_delete_text(field, 2, 3);  // the é
  EXPECT_EQ(form->TextOf("Text4"), "1😀3");
  gtk_editable_select_region(field, 0, 1);
  gtk_editable_delete_selection(field);
  EXPECT_EQ(form->TextOf("Text4"), "😀3");
  gtk_editable_set_position(field, -1);
  // The signal GTK's own Backspace key binding emits; with the cursor at the end it removes the
  // "3".
  g_signal_emit_by_name(InnerText("Text4"), "backspace");
  EXPECT_EQ(form->TextOf("Text4"), "😀");
  EXPECT_EQ(std::string(gtk_editable_get_text(field)), "*");
  // The buffer is checked as well as the field, because it is where GTK stores the text.
  EXPECT_EQ(std::string(gtk_entry_buffer_get_text(gtk_text_get_buffer(InnerText("Text4")))), "*");
  gtk_editable_set_text(field, "");
  EXPECT_EQ(form->TextOf("Text4"), "");
}

// Text7, Text8 and Text9 hold the keys that go between the values of a dial address, and Text5 the
// prefix of a new number, so a changed text here changes what is sent.
TEST_F(Form1Fixture, HiddenFieldsHoldTheirTextsAndAreNeverSeen) {
  const std::pair<const char*, const char*> hidden[] = {
      {"Text5", "1359"}, {"Text6", ""}, {"Text7", "&password="},
      {"Text8", "&master="}, {"Text9", "&target="}};
  for (const auto& [name, text] : hidden) {
    EXPECT_EQ(form->TextOf(name), text) << name;
    EXPECT_FALSE(gtk_widget_get_mapped(Control(name))) << name;
  }
  EXPECT_THROW(form->TextOf("Text10"), FieldNotFound);
}

TEST_F(Form1Fixture, EachVisibleFieldIsLabelledByTheCaptionOfItsRow) {
  // The first pair spells out its type so that the compiler can deduce it for the bare braces
  // after it.
  for (const auto& [field, caption] : {std::pair{"Text1", "Label1"}, {"Text2", "Label2"},
                                       {"Text3", "Label3"}, {"Text4", "Label4"}}) {
    // Returns null when the relation matches, else a newly allocated description that the caller
    // frees; g_free accepts null. The last argument ends the list of expected captions.
    char* mismatch = gtk_test_accessible_check_relation(GTK_ACCESSIBLE(Control(field)),
                                                        GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                                        GTK_ACCESSIBLE(Control(caption)), nullptr);
    EXPECT_EQ(mismatch, nullptr) << field << ": " << (mismatch ? mismatch : "");
    g_free(mismatch);
  }
}

TEST_F(Form1Fixture, FirstFocusIsInText1) {
  // An entry passes the focus on to its inner text, so that widget holds it and not the entry.
  EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(form->window())), GTK_WIDGET(InnerText("Text1")));
}

}  // namespace
}  // namespace veltrane::testing
