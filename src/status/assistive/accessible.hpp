#pragma once

#include <gtk/gtk.h>

#include <string>

// What assistive technology (a screen reader, through AT-SPI) is told about a widget.
namespace veltrane::accessible {

// Only before the widget is first shown: GTK fixes the role then. A container that is to carry a
// name needs a role that may have one; GTK drops names of the generic role.
inline void SetRole(GtkWidget* widget, GtkAccessibleRole role) {
  g_object_set(widget, "accessible-role", role, nullptr);
}

inline void Name(GtkWidget* widget, const std::string& name) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 name.c_str(), -1);
}

inline void Describe(GtkWidget* widget, const std::string& description) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 description.c_str(), -1);
}

// Kept out of the accessible tree with everything inside it: for what is only drawn. GTK keeps
// the hidden state in step with the widget's visibility from 4.10 on, so the role says it.
inline void Hide(GtkWidget* widget) {
  SetRole(widget, GTK_ACCESSIBLE_ROLE_PRESENTATION);
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// GTK gives every label actions for links, the clipboard and a context menu, and offers them to
// assistive technology even where the label has none of these; GTK 4.8 crashes when a
// screen reader invokes "link.open" on a label without a link. Labels here are plain text.
inline void QuietLabelActions(GtkWidget* root) {
  static constexpr const char* kLabelActions[] = {
      "link.open",       "link.copy",        "clipboard.cut",        "clipboard.copy",
      "clipboard.paste", "selection.delete", "selection.select-all", "menu.popup"};
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_LABEL(child)) {
      for (const char* action : kLabelActions) gtk_widget_action_set_enabled(child, action, FALSE);
    }
    QuietLabelActions(child);
  }
}

}  // namespace veltrane::accessible
