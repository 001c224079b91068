#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace veltrane::standin {

struct RecordedRequest {
  std::string method;
  std::string target;  // as it arrived, undecoded
  // The names of the headers it came with that a browser does not send of its own (X-...).
  std::vector<std::string> extra_headers;
  std::chrono::steady_clock::time_point arrived;
};

enum class Announcement {
  kWelcomeLine,  // one line of welcome that fits the strip
  kStripFixture,  // the strip's region in one colour, the rest of the page in another, and a
                  // square of a third and of a fourth in the strip's first and last corner
  kPictureOfAnotherSite  // the line of welcome with a banner from the other host
};

// How /phone/ answers; the tests switch it to provoke the faults the program must survive.
enum class PhoneBehaviour {
  kService,          // the stand-in service proper
  kNumbered,         // a page whose colour encodes the request's number (1, 2, ...)
  kHang,             // accepts and never answers, until the stand-in stops
  kSlow,             // answers as the service, after the milliseconds given as the argument
  kCutMidBody,       // declares a page, sends the start of it and closes the connection
  kServerError,      // the service's own page for an internal error, with status 500
  kTrickle,          // a small page, one byte at a time
  kHuge,             // a 50 MB page, its length declared
  kHugeChunked,      // a 50 MB page sent in chunks, with no length given beforehand
  kAlert,            // calls alert, confirm and prompt and reports what they returned
  kWindowOpen,       // window.open and a target=_blank click
  kRedirect,         // 302 to the address given as the argument
  kRedirectToFile,   // 302 to the file:// address given as the argument
  kScriptToFile,     // location.href = the file:// address given as the argument
  kRedirectToData,   // 302 to a data: page
  kAttachment,       // Content-Disposition: attachment
  kScriptDownload,   // a page whose script follows an <a download> link to the marker
  kUnsupportedType,  // a reply of a type that no browser shows
  kPermissions,      // asks for location, camera, microphone and notifications
  kViewTransitions,  // starts view transitions and reports how many ran, or "none"
  kEndlessScript,    // a page whose script, once the page is shown, runs for ever
  kStyled,           // the reply of the EncodingCases() or ScriptCases() row the argument names
  kResend,           // the reply of the ResendCases() row the argument names
  kLeak,             // the service's own reply inside the LeakCases() row the argument names
};

// A server certificate and its private key, as PEM files.
struct TlsFiles {
  std::string certificate;
  std::string key;
};

struct Options {
  bool show_passwords = false;  // print request lines with the password as it arrived
  Announcement announcement = Announcement::kWelcomeLine;
  std::optional<TlsFiles> tls = std::nullopt;  // serves https with them; plain http without
};

// A loopback stand-in for the call-back service and the community site.
class StandInService {
 public:
  explicit StandInService(Options options = {});
  ~StandInService();
  StandInService(const StandInService&) = delete;
  StandInService& operator=(const StandInService&) = delete;

  // Binds 127.0.0.1 only; port 0 picks a free one. Returns once requests are being served.
  void Start(int port);
  void Stop();
  int port() const { return m_port; }

  std::vector<RecordedRequest> Requests() const;
  // Waits until a request whose target starts with the prefix has arrived; returns it.
  bool WaitForRequest(const std::string& target_prefix, std::chrono::milliseconds timeout,
                      RecordedRequest* found = nullptr, std::size_t skip = 0);
  std::string PasswordOf(const std::string& account_number) const;
  void AddAccount(const std::string& account_number, const std::string& password);

  void SetPhoneBehaviour(PhoneBehaviour behaviour, std::string argument = {});
  // Requests to /phone/ so far.
  int PhoneRequestCount() const;
  // TLS handshakes begun so far, failed ones too: at least one for each connection over https.
  int TlsHandshakeCount() const { return m_tls_handshakes; }

  // Where request lines are printed; stdout unless replaced.
  void SetLog(std::function<void(const std::string&)> log);

 private:
  void Record(const httplib::Request& request);
  struct Reply;
  Reply Register(const std::string& account_number);
  // What the service proper answers the request: a registration, a call, or neither.
  Reply ServiceReply(const httplib::Request& request);
  Reply Call(const std::string& account, const std::string& password,
                   const std::string& master, const std::string& target);

  void AnswerPhone(const httplib::Request& request, httplib::Response& response);
  void AnswerAsService(const httplib::Request& request, httplib::Response& response);
  // The last request for a press of the operation ("reg" or "call"), as it arrived.
  std::string LastPress(const std::string& op) const;
  void Hang();
  // Waits for the time, or less if the stand-in stops meanwhile.
  void Pause(std::chrono::milliseconds time);
  bool Stopping() const;

  Options m_options;
  PhoneBehaviour m_behaviour = PhoneBehaviour::kService;
  std::string m_behaviour_argument;
  bool m_stopping = false;
  std::condition_variable m_stopping_changed;
  int m_phone_requests = 0;
  std::atomic<int> m_tls_handshakes = 0;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<RecordedRequest> m_requests;
  std::map<std::string, std::string> m_passwords;
  std::function<void(const std::string&)> m_log;
};

// The request line as printed: the password's value replaced unless asked otherwise.
std::string MaskPassword(const std::string& target);

}  // namespace veltrane::standin
