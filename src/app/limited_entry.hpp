#pragma once

#include <gtkmm/entry.h>

#include <string>

namespace veltrane {

// A single-line field whose character limit binds only what the user types or pastes.
// GTK's own max-length would also cut texts that the program sets, so it is not used.
class LimitedEntry : public Gtk::Entry {
 public:
  explicit LimitedEntry(int typing_limit = 0);

  void SetProgramText(const std::string& text);

 private:
  void on_delegate_insert_text(const Glib::ustring& text, int* position);

  int m_typing_limit;
  bool m_program_is_setting = false;
  bool m_inserting_cut_text = false;
};

}  // namespace veltrane
