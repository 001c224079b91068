#include "app/failure_report.hpp"

#include <glibmm/error.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace veltrane {

namespace {

FailureReport& CurrentReport() {
  static FailureReport report = ReportFailureAndExit;
  return report;
}

Gtk::Window*& DialogParent() {
  static Gtk::Window* parent = nullptr;
  return parent;
}

std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const Glib::Error& error) {
    return error.what();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "未知错误";
  }
}

void OnEscapedException() { CurrentReport()(DescribeCurrentException()); }

void ShowModalErrorDialog(const std::string& what) {
  Gtk::MessageDialog dialog("程序出错，即将退出", false, Gtk::MessageType::ERROR,
                            Gtk::ButtonsType::OK, true);
  if (DialogParent() != nullptr) dialog.set_transient_for(*DialogParent());
  dialog.set_title("Veltrane免费网络电话");
  dialog.set_secondary_text(what);
  auto loop = Glib::MainLoop::create();
  dialog.signal_response().connect([&loop](int) { loop->quit(); });
  dialog.signal_close_request().connect(
      [&loop] {
        loop->quit();
        return false;
      },
      false);
  dialog.present();
  loop->run();
}

}  // namespace

void InstallFailureFunnel() { Glib::add_exception_handler(sigc::ptr_fun(&OnEscapedException)); }

void ReportCurrentException() { OnEscapedException(); }

void ReportFailureAndExit(const std::string& what) {
  std::fprintf(stderr, "veltrane-phone: %s\n", what.c_str());
  std::fflush(stderr);
  ShowModalErrorDialog(what);
  // The state is not trusted after a failure: end without running any more handlers.
  std::_Exit(EXIT_FAILURE);
}

void SetFailureReport(FailureReport report) { CurrentReport() = std::move(report); }

void SetFailureDialogParent(Gtk::Window* parent) { DialogParent() = parent; }

}  // namespace veltrane
