#include "app/phone_window.hpp"

#include "layout/screen_fit.hpp"

namespace veltrane {

PhoneWindow::PhoneWindow(GtkWindow* window, GtkWidget* client_area, int form_width)
    : m_window(window),
      m_client_area(client_area),
      m_form_width(form_width),
      m_view(AdoptNew(gtk_scrolled_window_new())),
      m_screen(window, [this](int width, int height) {
        Hold(IsPhoneScreen(width, height, m_form_width));
      }) {
  GtkScrolledWindow* view = GTK_SCROLLED_WINDOW(m_view.get());
  gtk_scrolled_window_set_policy(view, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // As large as the form where the compositor leaves the size to the window.
  gtk_scrolled_window_set_propagate_natural_width(view, TRUE);
  gtk_scrolled_window_set_propagate_natural_height(view, TRUE);
  m_view_changed = Connect<&PhoneWindow::OnViewChanged>(
      gtk_scrolled_window_get_vadjustment(view), "changed", this, G_CONNECT_AFTER);
  m_focus_changed = Connect<&PhoneWindow::OnFocusChanged>(window, "notify::focus-widget", this,
                                                          G_CONNECT_AFTER);
}

// The view's size changes while GTK allocates it: the scroll waits until that is over.
void PhoneWindow::OnViewChanged(GtkAdjustment*, gpointer self) {
  static_cast<PhoneWindow*>(self)->m_scroll.StartIdle<&PhoneWindow::RunScroll>(self);
}

void PhoneWindow::OnFocusChanged(GtkWindow*, GParamSpec*, gpointer self) {
  static_cast<PhoneWindow*>(self)->m_scroll.StartIdle<&PhoneWindow::RunScroll>(self);
}

void PhoneWindow::RunScroll(gpointer self) { static_cast<PhoneWindow*>(self)->KeepFocusInSight(); }

void PhoneWindow::Hold(bool phone) {
  if (phone == m_phone) return;
  m_phone = phone;
  GtkWidget* view = m_view.get();
  // Its parent's reference goes as it leaves the parent: this one keeps it on the way.
  const GObjectPtr<GtkWidget> moving(GTK_WIDGET(g_object_ref(m_client_area)));
  if (phone) {
    gtk_window_set_child(m_window, nullptr);
    // The form at its own size at the view's top left, however large the view.
    gtk_widget_set_halign(m_client_area, GTK_ALIGN_START);
    gtk_widget_set_valign(m_client_area, GTK_ALIGN_START);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(view), m_client_area);
    gtk_window_set_child(m_window, view);
  } else {
    gtk_window_set_child(m_window, nullptr);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(view), nullptr);
    gtk_window_set_child(m_window, m_client_area);
  }
  gtk_window_set_resizable(m_window, phone);
}

// The focused control whole in the view: scrolled to no more than that.
void PhoneWindow::KeepFocusInSight() {
  if (!m_phone) return;
  GtkWidget* focus = gtk_window_get_focus(m_window);
  graphene_rect_t bounds;
  if (focus == nullptr || !gtk_widget_is_ancestor(focus, m_client_area) ||
      !gtk_widget_compute_bounds(focus, m_client_area, &bounds)) {
    return;
  }
  GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(m_view.get()));
  const double top = bounds.origin.y, bottom = top + bounds.size.height;
  const double value = gtk_adjustment_get_value(scroll);
  const double page = gtk_adjustment_get_page_size(scroll);
  if (top < value) {
    gtk_adjustment_set_value(scroll, top);
  } else if (bottom > value + page) {
    gtk_adjustment_set_value(scroll, bottom - page);
  }
}

}  // namespace veltrane
