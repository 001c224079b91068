#include "app/build_time_settings.hpp"

#include <glib.h>

namespace veltrane {

namespace {

// GUri gives a host's ASCII form as it parses; the rest of the address stays as written.
std::string WithAsciiHost(const std::string& address) {
  constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), kFlags, nullptr);
  if (uri == nullptr || g_uri_get_host(uri) == nullptr) return address;
  g_autofree char* written = g_uri_to_string(uri);
  return written;
}

}  // namespace

BuildTimeSettings WithAsciiHosts(BuildTimeSettings settings) {
  settings.ServiceBaseAddress = WithAsciiHost(settings.ServiceBaseAddress);
  settings.StartPageAddress = WithAsciiHost(settings.StartPageAddress);
  settings.CommunitySiteAddress = WithAsciiHost(settings.CommunitySiteAddress);
  return settings;
}

}  // namespace veltrane
