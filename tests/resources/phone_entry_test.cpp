// The built desktop entry and AppStream metadata say that the program suits a phone, in the
// keys that Phosh and the software centres read: each expectation is a row of a table, checked
// against the files as built (with the identity filled in), never against their templates.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The window's client area is 4620 twips wide, 15 twips to a logical pixel.
constexpr int kClientWidthPixels = 4620 / 15;

// ---- Desktop entry -------------------------------------------------------------------------

struct ListEntry {
  const char* key;
  std::vector<std::string> values;  // each of them in the key's list, in any order
  const char* why;
};

const ListEntry kEntryLists[] = {
    {"X-Purism-FormFactor",
     {"Workstation", "Mobile"},
     "Phosh shows on a phone only the launchers that list Mobile, and Workstation keeps the "
     "program where a desktop user looks"},
    {"Categories", {"Network", "Telephony"}, "where a phone's and a desktop's menus file it"},
};

// The caller owns the key file.
GKeyFile* LoadEntry() {
  g_autoptr(GKeyFile) entry = g_key_file_new();
  g_autoptr(GError) error = nullptr;
  if (!g_key_file_load_from_file(entry, VELTRANE_DESKTOP_ENTRY, G_KEY_FILE_NONE, &error)) {
    ADD_FAILURE() << VELTRANE_DESKTOP_ENTRY << ": " << error->message;
    return nullptr;
  }
  return static_cast<GKeyFile*>(g_steal_pointer(&entry));
}

TEST(PhoneEntry, DesktopEntryListsWhatAPhoneReads) {
  g_autoptr(GKeyFile) entry = LoadEntry();
  ASSERT_NE(entry, nullptr);
  for (const ListEntry& row : kEntryLists) {
    gsize length = 0;
    g_auto(GStrv) list =
        g_key_file_get_string_list(entry, G_KEY_FILE_DESKTOP_GROUP, row.key, &length, nullptr);
    ASSERT_NE(list, nullptr) << row.key << " is missing: " << row.why;
    const std::vector<std::string> found(list, list + length);
    for (const std::string& value : row.values)
      EXPECT_NE(std::find(found.begin(), found.end(), value), found.end())
          << row.key << " lacks " << value << ": " << row.why;
  }
}

// Phosh's own test of a launcher (its app grid's filter of mobile-friendly apps): the key's
// text holds "mobile;" in any case.
TEST(PhoneEntry, PhoshTakesTheLauncherForAPhone) {
  g_autoptr(GKeyFile) entry = LoadEntry();
  ASSERT_NE(entry, nullptr);
  g_autofree char* form_factor =
      g_key_file_get_string(entry, G_KEY_FILE_DESKTOP_GROUP, "X-Purism-FormFactor", nullptr);
  ASSERT_NE(form_factor, nullptr);
  g_autofree char* folded = g_utf8_casefold(form_factor, -1);
  EXPECT_NE(std::strstr(folded, "mobile;"), nullptr) << form_factor;
}

// Phosh labels the launcher with the entry's Name: the product name of the program's identity,
// whole, though a phone's grid cuts it short. No shorter Name stands in for it.
TEST(PhoneEntry, NameIsTheProductName) {
  g_autoptr(GKeyFile) entry = LoadEntry();
  ASSERT_NE(entry, nullptr);
  for (const char* locale : {static_cast<const char*>(nullptr), "zh_CN", "C"}) {
    g_autofree char* name = g_key_file_get_locale_string(
        entry, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, locale, nullptr);
    EXPECT_STREQ(name, VELTRANE_PRODUCT_NAME) << "in locale " << (locale ? locale : "(default)");
  }
}

// ---- AppStream metadata --------------------------------------------------------------------

// One element of the metadata: its path from the root, its attributes and its text.
struct Element {
  std::string path;
  std::map<std::string, std::string> attributes;
  std::string text;
};

struct Reader {
  std::vector<std::string> open;  // the paths of the elements being read
  std::vector<std::size_t> indexes;
  std::vector<Element> elements;
};

void StartElement(GMarkupParseContext*, const char* name, const char** attribute_names,
                  const char** attribute_values, gpointer data, GError**) {
  auto* reader = static_cast<Reader*>(data);
  const std::string path = reader->open.empty() ? name : reader->open.back() + "/" + name;
  Element element{path, {}, {}};
  for (int i = 0; attribute_names[i] != nullptr; ++i)
    element.attributes[attribute_names[i]] = attribute_values[i];
  reader->open.push_back(path);
  reader->indexes.push_back(reader->elements.size());
  reader->elements.push_back(std::move(element));
}

void EndElement(GMarkupParseContext*, const char*, gpointer data, GError**) {
  auto* reader = static_cast<Reader*>(data);
  reader->open.pop_back();
  reader->indexes.pop_back();
}

void Text(GMarkupParseContext*, const char* text, gsize length, gpointer data, GError**) {
  auto* reader = static_cast<Reader*>(data);
  if (!reader->indexes.empty()) reader->elements[reader->indexes.back()].text.append(text, length);
}

std::vector<Element> ReadMetainfo() {
  g_autofree char* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(VELTRANE_METAINFO, &contents, &length, &error)) {
    ADD_FAILURE() << VELTRANE_METAINFO << ": " << error->message;
    return {};
  }
  static const GMarkupParser parser{StartElement, EndElement, Text, nullptr, nullptr};
  Reader reader;
  g_autoptr(GMarkupParseContext) context =
      g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &reader, nullptr);
  if (!g_markup_parse_context_parse(context, contents, static_cast<gssize>(length), &error) ||
      !g_markup_parse_context_end_parse(context, &error)) {
    ADD_FAILURE() << VELTRANE_METAINFO << ": " << error->message;
    return {};
  }
  for (Element& element : reader.elements) {
    const auto first = element.text.find_first_not_of(" \n\t");
    element.text =
        first == std::string::npos
            ? ""
            : element.text.substr(first, element.text.find_last_not_of(" \n\t") - first + 1);
  }
  return reader.elements;
}

struct MetainfoRow {
  const char* path;
  const char* text;
  std::map<std::string, std::string> attributes;  // exactly these
  const char* why;
};

const MetainfoRow kMetainfoRows[] = {
    {"component/supports/control", "touch", {}, "a phone is worked by touch"},
    // Where a component declares its controls, AppStream no longer assumes a pointer and a
    // keyboard for a desktop application: both are declared with touch.
    {"component/supports/control", "pointing", {}, "a desktop is worked with a pointer"},
    {"component/supports/control", "keyboard", {}, "and with a keyboard"},
    // Valid in requires and recommends only; without it AppStream assumes 768 pixels. Against
    // the display's shortest side by default, so a phone held upright.
    {"component/requires/display_length",
     "360",
     {{"compare", "ge"}},
     "the window fits a phone screen 360 logical pixels wide"},
};

TEST(PhoneEntry, MetainfoDeclaresTouchAndThePhoneScreen) {
  const std::vector<Element> elements = ReadMetainfo();
  ASSERT_FALSE(elements.empty());
  for (const MetainfoRow& row : kMetainfoRows) {
    const bool found = std::any_of(elements.begin(), elements.end(), [&](const Element& e) {
      return e.path == row.path && e.text == row.text && e.attributes == row.attributes;
    });
    EXPECT_TRUE(found) << "no <" << row.path << "> " << row.text << ": " << row.why;
  }
}

// Every display length is a relation AppStream knows it in, and none asks for more than a
// phone has or for less than the window's own width.
TEST(PhoneEntry, DisplayLengthsFitThePhoneAndTheWindow) {
  const std::vector<Element> elements = ReadMetainfo();
  ASSERT_FALSE(elements.empty());
  int lengths = 0;
  for (const Element& element : elements) {
    if (!g_str_has_suffix(element.path.c_str(), "/display_length")) continue;
    ++lengths;
    EXPECT_TRUE(element.path == "component/requires/display_length" ||
                element.path == "component/recommends/display_length")
        << element.path;
    const int pixels = std::stoi(element.text);
    EXPECT_LE(pixels, 360) << "a phone screen is 360 logical pixels wide";
    EXPECT_GE(pixels, kClientWidthPixels) << "the window is " << kClientWidthPixels << " wide";
  }
  EXPECT_GE(lengths, 1);
}

}  // namespace
