/*
 * Turns an exception that has escaped into a report, by default a line on stderr, a modal dialog
 * and the end of the process. The installed handler and ReportCurrentException take the same path:
 * the exception in flight becomes text, which goes to the current report. That report and the
 * dialog's parent are process-wide and have no lock.
 */
#include "app/failure_report.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "glib/escaped_failure.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

namespace {

FailureReport& CurrentReport() {
  static FailureReport report = ReportFailureAndExit;
  return report;
}

GtkWindow*& DialogParent() {
  static GtkWindow* parent = nullptr;
  return parent;
}

// Rethrows the exception being handled to reach its message, so it must run while one is being
// handled; with none, the bare throw calls std::terminate.
std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "未知错误";
  }
}

void OnEscapedException() { CurrentReport()(DescribeCurrentException()); }

void OnResponse(GtkDialog*, int, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

// FALSE lets GTK's own close handling go on after the loop is told to quit.
gboolean OnCloseRequest(GtkWindow*, gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return FALSE;
}

void ShowModalErrorDialog(const std::string& what) {
  // GtkAlertDialog comes with GTK 4.10; Debian 12 has 4.8.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(DialogParent(), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "程序出错，即将退出");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", what.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  const GObjectPtr<GtkWindow> window(GTK_WINDOW(g_object_ref(dialog)));
  gtk_window_set_title(window.get(), "Veltrane免费网络电话");
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  const SignalConnection responded =
      Connect<&OnResponse>(dialog, "response", loop, G_CONNECT_AFTER);
  const SignalConnection closed = Connect<&OnCloseRequest>(dialog, "close-request", loop);
  gtk_window_present(window.get());
  // Blocks here, still dispatching events, until a response or a close request quits the loop.
  g_main_loop_run(loop);
  // After a close request the dialog may already be destroyed; the reference taken above keeps the
  // object valid here.
  gtk_window_destroy(window.get());
}

}  // namespace

void InstallFailureFunnel() { SetEscapedFailureHandler(&OnEscapedException); }

void ReportCurrentException() { OnEscapedException(); }

void ReportFailureAndExit(const std::string& what) {
  // Written before the dialog, so the text is out even if no dialog can be shown.
  std::fprintf(stderr, "veltrane-phone: %s\n", what.c_str());
  std::fflush(stderr);
  ShowModalErrorDialog(what);
  // The state is not trusted after a failure: end without running any more handlers.
  std::_Exit(EXIT_FAILURE);
}

void SetFailureReport(FailureReport report) { CurrentReport() = std::move(report); }

void SetFailureDialogParent(GtkWindow* parent) { DialogParent() = parent; }

}  // namespace veltrane
