#include "app/build_time_settings.hpp"

#include <glib.h>

#include <memory>

namespace veltrane {

namespace {

// GUri gives a host's ASCII form as it parses; the rest of the address stays as written.
std::string WithAsciiHost(const std::string& address) {
  constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  const std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(address.c_str(), kFlags, nullptr), &g_uri_unref);
  if (uri == nullptr || g_uri_get_host(uri.get()) == nullptr) return address;
  const std::unique_ptr<char, decltype(&g_free)> written(g_uri_to_string(uri.get()), &g_free);
  return written.get();
}

}  // namespace

BuildTimeSettings WithAsciiHosts(BuildTimeSettings settings) {
  settings.ServiceBaseAddress = WithAsciiHost(settings.ServiceBaseAddress);
  settings.StartPageAddress = WithAsciiHost(settings.StartPageAddress);
  settings.CommunitySiteAddress = WithAsciiHost(settings.CommunitySiteAddress);
  return settings;
}

}  // namespace veltrane
