#include "standin_service.hpp"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "leak_replies.hpp"
#include "resend_replies.hpp"
#include "standin_pages.hpp"
#include "styled_replies.hpp"

namespace veltrane::standin {

namespace {

// The replies built here hold UTF-8 text, so the charset is named; without it a browser would have
// to guess.
constexpr const char* kHtml = "text/html; charset=utf-8";
// 52,428,800 bytes, used as the declared length of one huge reply and as the end mark of the
// chunked one.
constexpr std::size_t kHugePageSize = 50u * 1024 * 1024;

// Six random decimal digits kept as text, so that leading zeros survive: the digits 0, 0, 7, 1, 2,
// 3 give "007123" and not 7123.
std::string NewPassword() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 9);
  std::string password;
  for (int i = 0; i < 6; ++i) password += static_cast<char>('0' + digit(device));
  return password;
}

void CountHandshake(const SSL* connection, int where, int) {
  if ((where & SSL_CB_HANDSHAKE_START) == 0) return;
  auto* count = static_cast<std::atomic<int>*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(connection)));
  ++*count;
}

// A handshake that fails leaves no request to record; `handshakes` counts it still.
std::unique_ptr<httplib::Server> NewServer(const std::optional<TlsFiles>& tls,
                                           std::atomic<int>* handshakes) {
  if (!tls) return std::make_unique<httplib::Server>();
  auto server = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("cannot serve https with " + tls->certificate + " and " + tls->key);
  }
  SSL_CTX_set_app_data(server->ssl_context(), handshakes);
  SSL_CTX_set_info_callback(server->ssl_context(), CountHandshake);
  return server;
}

}  // namespace

// Works on the raw target, for the log line only; the recorded request keeps its password.
// "/phone/?op=call&password=1234&master=5" becomes "/phone/?op=call&password=******&master=5". The
// search is for the bare text, so a longer parameter name that ends in "password" is masked too.
std::string MaskPassword(const std::string& target) {
  std::string masked = target;
  for (std::size_t at = masked.find("password="); at != std::string::npos;
       at = masked.find("password=", at + 1)) {
    // "password=" is nine characters long. The value runs to the next '&' or to the end of the
    // target, and six stars replace it whatever its length, so that an empty or short value does
    // not show as such.
    const std::size_t value = at + 9;
    const std::size_t end = masked.find('&', value);
    masked.replace(value, (end == std::string::npos ? masked.size() : end) - value, "******");
  }
  return masked;
}

// What Register and Call decide, before it becomes a page: the text of the line and the tone that
// gives its colour. AnswerAsService does the rendering.
struct StandInService::Reply {
  std::string line;
  Tone tone;
};

StandInService::StandInService(Options options)
    : m_options(options), m_server(NewServer(options.tls, &m_tls_handshakes)) {
  m_log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  auto& server = *m_server;
  // Recorded on arrival, so that a request the stand-in never answers is seen as well.
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    Record(request);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Get("/announce", [this](const httplib::Request&, httplib::Response& response) {
    if (m_options.announcement == Announcement::kStripFixture) {
      response.set_content(StripFixturePage(), kHtml);
    } else if (m_options.announcement == Announcement::kPictureOfAnotherSite) {
      response.set_content(AnnouncementWithBanner(), kHtml);
    } else {
      response.set_content(
          OneLinePage("公告", "欢迎使用！先按“刷新”取得号码和密码。", Tone::kAnnouncement),
          kHtml);
    }
  });
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(CommunityHomePage(), kHtml);
  });
  server.Get("/phone/", [this](const httplib::Request& request, httplib::Response& response) {
    AnswerPhone(request, response);
  });
  server.Get(kResultPagePath, [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    if (m_behaviour == PhoneBehaviour::kLeak) {
      response.set_content(LeakResultPage(m_behaviour_argument), kHtml);
    }
  });
  server.Get(kBouncePath, [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"));
  });
  server.Get("/report", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("", "text/plain");
  });
  server.Get(kLandingPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(LandingPage(), kHtml);
  });
  server.Get(kStatusPath, [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(StatusPage(std::atoi(request.get_param_value("n").c_str())), kHtml);
  });
  server.Get(kShownAgainPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(ShownAgainPage(), "text/html");
  });
  server.Get(kPicturePath, [](const httplib::Request&, httplib::Response& response) {
    // Kept by no cache, so that a page shown again would have to ask for it again.
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::string(1, '\0'), "image/png");
  });
  server.Get("/marker", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(DownloadMarker(), "text/plain");
  });
  server.Get("/opened", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(OneLinePage("opened", "opened", Tone::kRefused), kHtml);
  });
}

StandInService::~StandInService() { Stop(); }

// Binding happens on the caller's thread, so a port in use is reported here as an exception and
// port() is valid on return. Listening then moves to its own thread, and the wait for is_running
// keeps a caller from sending requests or calling Stop before the server is up.
void StandInService::Start(int port) {
  auto& server = *m_server;
  if (port == 0) {
    m_port = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    m_port = port;
  } else {
    m_port = -1;
  }
  // Either way of binding leaves -1 or another value below 1 on failure. The throw comes before
  // the thread exists, so a later Stop finds nothing to join and returns.
  if (m_port <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
  m_thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StandInService::Stop() {
  // Makes a second call, or a call without a successful Start, do nothing; the destructor relies
  // on this after an explicit Stop.
  if (!m_thread.joinable()) return;
  {
    // The flag changes under the mutex that Hang and Pause hold while they test it. Otherwise the
    // change could fall between their test and their sleep, and the notification would be lost.
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  // Waiters are woken before the server is stopped and joined: the listening thread ends after its
  // workers do, so a handler still in Hang would keep join from returning.
  m_stopping_changed.notify_all();
  m_server->stop();
  m_thread.join();
}

void StandInService::SetLog(std::function<void(const std::string&)> log) {
  std::lock_guard lock(m_mutex);
  m_log = std::move(log);
}

void StandInService::Record(const httplib::Request& request) {
  const std::string& method = request.method;
  const std::string& target = request.target;
  std::vector<std::string> extra_headers;
  for (const auto& [name, value] : request.headers) {
    // Header names ignore case, hence both letters. The length test demands something after the
    // dash: "X-A" is kept, a bare "X-" is not.
    if (name.size() > 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-') {
      extra_headers.push_back(name);
    }
  }
  // One lock covers the list, the log and the notification, so log lines come in the order of the
  // list and the arrival times do not run backwards in it. The log function is called with the
  // mutex held: it must not call back into a method that locks it, such as Requests, or the thread
  // would deadlock.
  std::lock_guard lock(m_mutex);
  m_requests.push_back({method, target, std::move(extra_headers), std::chrono::steady_clock::now()});
  if (m_log) m_log(method + " " + (m_options.show_passwords ? target : MaskPassword(target)));
  m_arrived.notify_all();
}

std::vector<RecordedRequest> StandInService::Requests() const {
  std::lock_guard lock(m_mutex);
  // A copy made under the lock, so the caller can walk it while new requests arrive.
  return m_requests;
}

bool StandInService::WaitForRequest(const std::string& target_prefix,
                                    std::chrono::milliseconds timeout, RecordedRequest* found,
                                    std::size_t skip) {
  std::unique_lock lock(m_mutex);
  // The whole list is scanned from the start at each wake-up, so requests that came before the
  // call count as well. With skip = 2 the first two matches are passed over and the third is
  // returned. On a timeout the result is false and *found is left as it was.
  return m_arrived.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& request : m_requests) {
      if (request.target.rfind(target_prefix, 0) != 0) continue;
      if (seen++ < skip) continue;
      if (found != nullptr) *found = request;
      return true;
    }
    return false;
  });
}

void StandInService::SetPhoneBehaviour(PhoneBehaviour behaviour, std::string argument) {
  // Behaviour and argument change together under the lock, so AnswerPhone cannot pair a new
  // behaviour with an old argument. A request already being answered goes on with the pair it
  // copied.
  std::lock_guard lock(m_mutex);
  m_behaviour = behaviour;
  m_behaviour_argument = std::move(argument);
}

int StandInService::PhoneRequestCount() const {
  std::lock_guard lock(m_mutex);
  return m_phone_requests;
}

bool StandInService::Stopping() const {
  std::lock_guard lock(m_mutex);
  return m_stopping;
}

void StandInService::Hang() {
  std::unique_lock lock(m_mutex);
  // The wait gives up the mutex while it sleeps, so other requests are still recorded and
  // answered. The predicate also covers a stop that came before the call, and spurious wake-ups.
  m_stopping_changed.wait(lock, [this] { return m_stopping; });
}

void StandInService::Pause(std::chrono::milliseconds time) {
  std::unique_lock lock(m_mutex);
  m_stopping_changed.wait_for(lock, time, [this] { return m_stopping; });
}

void StandInService::AnswerPhone(const httplib::Request& request, httplib::Response& response) {
  PhoneBehaviour behaviour;
  std::string argument;
  int number;
  {
    std::lock_guard lock(m_mutex);
    behaviour = m_behaviour;
    argument = m_behaviour_argument;
    number = ++m_phone_requests;
  }
  switch (behaviour) {
    case PhoneBehaviour::kService:
      return AnswerAsService(request, response);
    case PhoneBehaviour::kNumbered:
      return response.set_content(NumberedPage(number), kHtml);
    case PhoneBehaviour::kHang:
      Hang();
      return AnswerAsService(request, response);
    case PhoneBehaviour::kSlow:
      Pause(std::chrono::milliseconds(std::stoi(argument)));
      return AnswerAsService(request, response);
    case PhoneBehaviour::kCutMidBody: {
      const std::string start = OneLinePage("断", "半途", Tone::kRinging).substr(0, 40);
      response.set_content_provider(
          4096, kHtml, [start](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The start goes out, then the connection closes with the rest still owed.
            return offset == 0 && sink.write(start.data(), start.size());
          });
      return;
    }
    case PhoneBehaviour::kServerError:
      response.status = 500;
      return response.set_content(OneLinePage("500", "服务内部错误", Tone::kRefused), kHtml);
    case PhoneBehaviour::kTrickle: {
      const std::string page = OneLinePage("慢", "慢慢到达的回复", Tone::kRinging);
      response.set_chunked_content_provider(
          kHtml, [page, this](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= page.size()) {
              sink.done();
              return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return !Stopping() && sink.write(page.data() + offset, 1);
          });
      return;
    }
    case PhoneBehaviour::kHuge: {
      const std::string chunk = HugePageChunk();
      response.set_content_provider(
          kHugePageSize, kHtml, [chunk](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            const std::size_t at = offset % chunk.size();
            return sink.write(chunk.data() + at, std::min(length, chunk.size() - at));
          });
      return;
    }
    case PhoneBehaviour::kHugeChunked: {
      const std::string chunk = HugePageChunk();
      response.set_chunked_content_provider(
          kHtml, [chunk, this](std::size_t offset, httplib::DataSink& sink) {
            if (Stopping()) return false;
            if (offset >= kHugePageSize) {
              sink.done();
              return true;
            }
            return sink.write(chunk.data(), chunk.size());
          });
      return;
    }
    case PhoneBehaviour::kAlert:
      return response.set_content(DialogsPage(), kHtml);
    case PhoneBehaviour::kWindowOpen:
      return response.set_content(WindowOpenPage(), kHtml);
    case PhoneBehaviour::kRedirect:
    case PhoneBehaviour::kRedirectToFile:
      return response.set_redirect(argument);
    case PhoneBehaviour::kScriptToFile:
      return response.set_content(ScriptNavigationPage(argument), kHtml);
    case PhoneBehaviour::kRedirectToData:
      return response.set_redirect(
          "data:text/html,<body style='background:%23ff00ff;height:3000px'>data</body>");
    case PhoneBehaviour::kAttachment:
      response.set_header("Content-Disposition", "attachment; filename=\"veltrane-reply.txt\"");
      return response.set_content(DownloadMarker(), "text/plain");
    case PhoneBehaviour::kScriptDownload:
      return response.set_content(ScriptDownloadPage(), kHtml);
    case PhoneBehaviour::kUnsupportedType:
      return response.set_content(DownloadMarker(), "application/x-veltrane-reply");
    case PhoneBehaviour::kPermissions:
      return response.set_content(PermissionsPage(), kHtml);
    case PhoneBehaviour::kViewTransitions:
      return response.set_content(ViewTransitionsPage(), kHtml);
    case PhoneBehaviour::kEndlessScript:
      return response.set_content(EndlessScriptPage(), kHtml);
    case PhoneBehaviour::kResend: {
      std::string refresh, redirect;
      const std::string other = request.get_param_value("op") == "reg" ? "call" : "reg";
      const StyledReply reply = ResendReplyNamed(argument, LastPress(other), &refresh, &redirect);
      if (!refresh.empty()) response.set_header("Refresh", refresh);
      if (!redirect.empty()) return response.set_redirect(redirect);
      return response.set_content(reply.body, reply.content_type);
    }
    case PhoneBehaviour::kLeak: {
      std::string refresh, policy;
      const StyledReply reply =
          LeakReplyNamed(argument, ServiceReply(request).line, &refresh, &policy);
      if (!refresh.empty()) response.set_header("Refresh", refresh);
      if (!policy.empty()) response.set_header("Content-Security-Policy", policy);
      return response.set_content(reply.body, reply.content_type);
    }
    case PhoneBehaviour::kStyled: {
      std::string location;
      const StyledReply reply = StyledReplyNamed(argument, &response.status, &location);
      if (!location.empty()) response.set_header("Location", location);
      return response.set_content(reply.body, reply.content_type);
    }
  }
}

std::string StandInService::LastPress(const std::string& op) const {
  // Matches the raw target, so "op" has to be the first parameter and be followed by '&'. If no
  // such request has come, this bare start is returned, a usable address without the other
  // parameters.
  const std::string start = "/phone/?op=" + op + "&";
  std::lock_guard lock(m_mutex);
  for (auto request = m_requests.rbegin(); request != m_requests.rend(); ++request) {
    if (request->target.rfind(start, 0) == 0) return request->target;
  }
  return start;
}

StandInService::Reply StandInService::ServiceReply(const httplib::Request& request) {
  const std::string op = request.get_param_value("op");
  if (op == "reg") return Register(request.get_param_value("new_userid"));
  if (op == "call") {
    return Call(request.get_param_value("userid"), request.get_param_value("password"),
                request.get_param_value("master"), request.get_param_value("target"));
  }
  return {"未知的操作", Tone::kRefused};
}

void StandInService::AnswerAsService(const httplib::Request& request,
                                     httplib::Response& response) {
  const Reply reply = ServiceReply(request);
  const std::string op = request.get_param_value("op");
  if (op != "reg" && op != "call") response.status = 400;
  response.set_content(OneLinePage("回拨服务", reply.line, reply.tone), kHtml);
}

std::string StandInService::PasswordOf(const std::string& account_number) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_passwords.find(account_number);
  // An empty string means that the number has no account.
  return found == m_passwords.end() ? std::string() : found->second;
}

void StandInService::AddAccount(const std::string& account_number, const std::string& password) {
  std::lock_guard lock(m_mutex);
  m_passwords[account_number] = password;
}

StandInService::Reply StandInService::Register(const std::string& account_number) {
  if (account_number.empty()) return {"注册失败：号码为空", Tone::kRefused};
  std::lock_guard lock(m_mutex);
  // Indexing creates an empty entry for a new number, which then gets its password. Registering
  // the same number again finds the entry filled and repeats the same password, as it does for one
  // set through AddAccount.
  auto& password = m_passwords[account_number];
  if (password.empty()) password = NewPassword();
  return {"注册成功！密码：" + password, Tone::kRegistered};
}

StandInService::Reply StandInService::Call(const std::string& account, const std::string& password,
                                 const std::string& master, const std::string& target) {
  std::lock_guard lock(m_mutex);
  const auto found = m_passwords.find(account);
  // The checks run in a fixed order and the first failure names the reply: a wrong password is
  // reported even when both phone numbers are missing too.
  if (found == m_passwords.end()) return {"呼叫失败：号码 " + account + " 未注册", Tone::kRefused};
  if (found->second != password) return {"呼叫失败：密码错误", Tone::kRefused};
  if (master.empty()) return {"呼叫失败：请填写你的电话", Tone::kRefused};
  if (target.empty()) return {"呼叫失败：请填写对方电话", Tone::kRefused};
  return {"正在回拨 " + master + " 和 " + target, Tone::kRinging};
}

}  // namespace veltrane::standin
