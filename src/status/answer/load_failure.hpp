#pragma once

#include <glib.h>

#include <string>

namespace veltrane {

// "host:port" of the address's server, its port written out even where it is the scheme's own:
// what a notice names, so that the user knows which server did not answer. Empty if the address
// is not absolute.
std::string ServerOf(const char* address);

// The one line that the strip shows for a load of the address that failed with the error, or ""
// where there is nothing to say: the load was cancelled by a newer one, or refused by the strip,
// which says so itself.
std::string FailureLine(const GError* error, const char* address);

// The line for a load of the address that had no answer in time (see no_answer_limit.hpp).
std::string NoAnswerLine(const char* address);
// The same, for the server ("host:port") that ServerOf gave.
std::string NoAnswerLineFor(const std::string& server);

}  // namespace veltrane
