#pragma once

// Certificates of the run's own for the stand-in over https, made with the openssl command in a
// folder of the run's: an authority, server certificates that it signs, and ones that sign
// themselves. EC keys, quick to make; valid from now for two days.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop_driver.hpp"
#include "standin_service.hpp"

namespace veltrane::e2e {

// The names that the stand-in answers on, as a subject alternative name.
inline constexpr const char* kStandInNames = "IP:127.0.0.1,DNS:localhost";

class TestCertificates {
 public:
  TestCertificates() : m_folder(RunPath("certificates")) {
    std::filesystem::create_directories(m_folder);
    Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", Path("authority.key"), "-out", authority(), "-days", "2", "-subj",
             "/CN=Veltrane test authority", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  }

  std::string authority() const { return Path("authority.crt"); }

  // A server certificate for the names (a subject alternative name), signed by the authority.
  standin::TlsFiles Signed(const std::string& stem, const std::string& names) const {
    const standin::TlsFiles files = FilesOf(stem);
    const std::string request = Path(stem + ".csr"), extensions = Path(stem + ".ext");
    Openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", files.key, "-out", request, "-subj", "/CN=" + stem});
    std::ofstream(extensions) << "subjectAltName=" << names << "\n"
                              << "basicConstraints=critical,CA:FALSE\n"
                              << "keyUsage=critical,digitalSignature\n"
                              << "extendedKeyUsage=serverAuth\n";
    Openssl({"x509", "-req", "-in", request, "-CA", authority(), "-CAkey", Path("authority.key"),
             "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", files.certificate});
    return files;
  }

  // A server certificate for the names that signs itself: no authority vouches for it.
  standin::TlsFiles SelfSigned(const std::string& stem, const std::string& names) const {
    const standin::TlsFiles files = FilesOf(stem);
    Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", files.key, "-out", files.certificate, "-days", "2", "-subj", "/CN=" + stem,
             "-addext", "subjectAltName=" + names});
    return files;
  }

 private:
  std::string Path(const std::string& name) const { return m_folder + "/" + name; }
  standin::TlsFiles FilesOf(const std::string& stem) const {
    return {Path(stem + ".crt"), Path(stem + ".key")};
  }

  void Openssl(std::vector<std::string> arguments) const {
    constexpr const char* kOpenssl = "/usr/bin/openssl";
    if (!std::filesystem::exists(kOpenssl)) {
      throw std::runtime_error("no /usr/bin/openssl: install the package openssl");
    }
    const std::string verb = arguments.front();
    arguments.insert(arguments.begin(), kOpenssl);
    const std::string log = Path("openssl.log");
    if (RunToEnd(arguments, EnvironmentWith({}), log, std::chrono::seconds(60)) != 0) {
      throw std::runtime_error("openssl " + verb + " failed: " + ReadWholeFile(log));
    }
  }

  std::string m_folder;
};

}  // namespace veltrane::e2e
