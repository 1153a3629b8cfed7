#include "gameserver/http_server.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "gameserver/envelope.hpp"
#include "gameserver/game_service.hpp"
#include "gameserver/query_string.hpp"

namespace tr::gameserver {

namespace {

const char* const kScripts[] = {"zq_get_current",   "zq_check_current", "zq_get_results", "zq_get_yesterday",
                                "zq_get_countries", "zq_add_pushID",    "zq_log",         "zq_get_results2"};

bool isLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

void sendReply(httplib::Response& res, const Reply& reply) {
  res.status = reply.httpStatus;
  res.set_content(reply.body, "text/plain; charset=utf-8");
}

}  // namespace

HttpServer::HttpServer(GameService& service, HttpOptions options)
    : service_(service), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  auto& s = *server_;
  const int threads = options_.threads > 0
                          ? options_.threads
                          : static_cast<int>(std::max(256u, 8 * std::thread::hardware_concurrency()));
  // The pool holds one thread per open keep-alive connection, so it is sized for connections, not cores.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_keep_alive_max_count(100000);
  s.set_keep_alive_timeout(5);
  s.set_read_timeout(5, 0);
  s.set_write_timeout(5, 0);
  s.set_tcp_nodelay(true);
  s.set_payload_max_length(options_.maxBodyLength);
  s.set_socket_options([this](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listenSocket_ = sock;
  });
  for (const char* script : kScripts) {
    const std::string name = script;
    auto handler = [this, name](const httplib::Request& req, httplib::Response& res) {
      // The library's own decoding keeps '+' as it is; the game sends spaces as '+'.
      const auto params = parseQuery(req.target);
      ParamLookup lookup = [&params](std::string_view key, bool& duplicated) -> std::optional<std::string> {
        auto range = params.equal_range(std::string(key));
        if (range.first == range.second) return std::nullopt;
        duplicated = std::next(range.first) != range.second;
        return range.first->second;
      };
      sendReply(res, service_.handle(name, lookup, clientAddress(&req)));
    };
    handlers_.emplace("/" + name + ".php", handler);
    s.Get("/" + name + ".php", handler);
    s.Post("/" + name + ".php", handler);
  }
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.target.size() > options_.maxTargetLength) {
      sendReply(res, refusal(414, "REQUEST TOO LONG"));
      return httplib::Server::HandlerResponse::Handled;
    }
    // Requests without a body are answered here, straight from a table: the library's own routing
    // tries a regular expression per route, and it refuses a POST that has no Content-Length.
    const bool hasBody = req.has_header("Transfer-Encoding") ||
                         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
    if (req.method == "GET" || (req.method == "POST" && !hasBody)) {
      auto it = handlers_.find(req.path);
      if (it == handlers_.end()) {
        sendReply(res, refusal(404, "NO SUCH SCRIPT"));
      } else {
        it->second(req, res);
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    const int status = res.status;
    if (!res.body.empty()) return;
    res.set_content(errorEnvelope(status == 404 ? "NO SUCH SCRIPT" : "BAD REQUEST"),
                    "text/plain; charset=utf-8");
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    sendReply(res, refusal(500, "SERVER ERROR"));
  });
}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::clientAddress(const void* request) const {
  const auto& req = *static_cast<const httplib::Request*>(request);
  if (options_.trustForwardedFor && isLoopback(req.remote_addr) && req.has_header("X-Forwarded-For")) {
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    // The proxy appends the address it saw last.
    const auto comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const auto first = last.find_first_not_of(' ');
    const auto end = last.find_last_not_of(' ');
    if (first != std::string::npos) return last.substr(first, end - first + 1);
  }
  return req.remote_addr;
}

int HttpServer::bind() {
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
  } else {
    port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  }
  // The library listens with a tiny backlog; listening again on the bound socket enlarges it.
  if (listenSocket_ >= 0) ::listen(listenSocket_, options_.backlog);
  return port_;
}

void HttpServer::serve() { server_->listen_after_bind(); }

void HttpServer::waitUntilServing() const {
  // A stop() that came before the accept loop started would be lost, so starters wait for it.
  while (!server_->is_running()) std::this_thread::yield();
}

void HttpServer::stop() {
  if (server_) server_->stop();
}

}  // namespace tr::gameserver
