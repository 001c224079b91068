#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace veltrane {

// The one place that a failure escaping a handler reaches. The report names the failure; it never
// carries a field text or an address, so no secret can show in it.
using FailureReport = std::function<void(const std::string& what)>;

// Routes every exception that escapes a signal handler to the current report.
void InstallFailureFunnel();
// Hands the exception being handled to the current report: for a failure outside any handler,
// while the window is being built.
void ReportCurrentException();

// The program's own report: the line on stderr, a modal error dialog over the window if there is
// one, then the end of the process with a non-zero status.
void ReportFailureAndExit(const std::string& what);

// Replaces the report, for instance by one that records instead of ending the process.
void SetFailureReport(FailureReport report);
void SetFailureDialogParent(GtkWindow* parent);

}  // namespace veltrane
