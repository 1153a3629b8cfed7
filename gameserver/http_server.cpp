#include "gameserver/http_server.hpp"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>
// After <utility>: Boost 1.74's Asio uses std::exchange without including it.
#include <boost/asio.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include "gameserver/envelope.hpp"
#include "gameserver/game_service.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/query_string.hpp"

namespace tr::gameserver {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

const char* const kScripts[] = {"zq_get_current",   "zq_check_current", "zq_get_results", "zq_get_yesterday",
                                "zq_get_countries", "zq_add_pushID",    "zq_log",         "zq_get_results2"};

// Reserved for the database, the bank and the listening socket when the connection cap is fitted to
// the process's file limit.
constexpr int kSpareFiles = 128;
constexpr int kLingerMs = 2000;

bool isLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

void appendResponse(std::string& out, const Reply& reply, bool keepAlive) {
  out += "HTTP/1.1 ";
  out += std::to_string(reply.httpStatus);
  out += ' ';
  out += reasonPhrase(reply.httpStatus);
  out += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
  out += std::to_string(reply.body.size());
  out += keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
  out += reply.body;
}

// Keeps only what answering needs (method, target, the client address a proxy forwarded) and
// counts the header lines. Bodies are read and dropped for every method alike, so no body can be
// taken for a request of its own.
class RequestParser : public bhttp::basic_parser<true> {
 public:
  explicit RequestParser(const HttpOptions& options) : maxFields_(options.maxHeaderFields) {
    header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes));
    body_limit(options.maxBodyLength);
  }

  bhttp::verb method = bhttp::verb::unknown;
  std::string target;
  std::string forwardedFor;
  bool sawRequestLine = false;
  bool expectContinue = false;

 private:
  void on_request_impl(bhttp::verb verb, beast::string_view, beast::string_view requestTarget, int,
                       beast::error_code&) override {
    method = verb;
    target.assign(requestTarget.data(), requestTarget.size());
    sawRequestLine = true;
  }
  void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
  void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                     beast::error_code& ec) override {
    if (++fields_ > maxFields_) {
      ec = bhttp::error::header_limit;
      return;
    }
    if (name == bhttp::field::unknown && beast::iequals(nameText, "X-Forwarded-For")) {
      if (!forwardedFor.empty()) forwardedFor += ',';
      forwardedFor.append(value.data(), value.size());
    } else if (name == bhttp::field::expect) {
      expectContinue = beast::iequals(value, "100-continue");
    }
  }
  void on_header_impl(beast::error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
  std::size_t on_body_impl(beast::string_view body, beast::error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, beast::error_code&) override {
    return body.size();
  }
  void on_finish_impl(beast::error_code&) override {}

  std::size_t fields_ = 0;
  std::size_t maxFields_;
};

}  // namespace

struct HttpServer::Impl {
  Impl(GameService& service, HttpOptions options);

  void accept();
  void refuseBusy(tcp::socket socket);
  asio::io_context& nextContext() { return *contexts[nextIndex++ % contexts.size()]; }

  GameService& service;
  HttpOptions options;
  std::unordered_map<std::string, std::string> scriptOfPath;  // "/zq_get_current.php" -> "zq_get_current"
  std::string busyResponse;
  std::atomic<int> open{0};
  // The process's figures: shared by every server in it, so they move by steps, never set.
  Gauge& openGauge = metrics().gauge("tessarune_open_connections");
  Counter& refusedCounter = metrics().counter("tessarune_connections_refused_total");
  std::atomic<bool> serving{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> writesUnanswered{0};  // handed straight to the store's writer, not answered yet
  std::size_t nextIndex = 0;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  tcp::acceptor acceptor;
  asio::steady_timer acceptPause;
  asio::thread_pool workers;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket)
      : server_(server),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(server.options.maxHeaderBytes + server.options.maxBodyLength + 16384) {}
  ~Session() {
    // The gauge moves first, so whoever sees `open` change sees the gauge agree.
    server_.openGauge.add(-1);
    server_.open.fetch_sub(1);
  }

  tcp::socket::executor_type executor() { return socket_.get_executor(); }

  void start() {
    beast::error_code ec;
    const auto peer = socket_.remote_endpoint(ec);
    if (ec) return close();
    peer_ = peer.address().to_string();
    waitForRequest();
  }

 private:
  void waitForRequest() {
    if (closed_) return;
    // Pipelined requests are already here; otherwise wait, holding no buffer, for the next one.
    if (buffer_.size() > 0) return readHeader();
    if (buffer_.capacity() > 4096) buffer_.shrink_to_fit();
    arm(server_.options.idleTimeoutMs);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->close();
      self->readHeader();
    });
  }

  void readHeader() {
    parser_.emplace(server_.options);
    // One deadline for the whole request: a client trickling bytes cannot move it.
    arm(server_.options.requestTimeoutMs);
    bhttp::async_read_header(socket_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               if (ec) return self->onReadError(ec);
                               self->onHeader();
                             });
  }

  void onHeader() {
    auto& p = *parser_;
    if (p.target.size() > server_.options.maxTargetLength) return refuse(414, "REQUEST TOO LONG");
    if (p.method != bhttp::verb::get && p.method != bhttp::verb::post) {
      return refuse(405, "METHOD NOT ALLOWED");
    }
    if (p.is_done()) return dispatch();
    if (p.expectContinue) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    bhttp::async_read(socket_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->onReadError(ec);
                        self->dispatch();
                      });
  }

  void onReadError(beast::error_code ec) {
    if (closed_ || timedOut_ || !parser_->got_some()) return close();
    if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
      return parser_->sawRequestLine ? refuse(431, "HEADERS TOO LARGE") : refuse(414, "REQUEST TOO LONG");
    }
    if (ec == bhttp::error::body_limit) return refuse(413, "REQUEST TOO LARGE");
    if (ec == bhttp::error::partial_message || ec == bhttp::error::end_of_stream) return close();
    if (ec.category() == beast::error_code(bhttp::error::bad_method).category()) {
      return refuse(400, "BAD REQUEST");
    }
    close();
  }

  void dispatch() {
    if (server_.stopping.load(std::memory_order_relaxed)) return close();
    keepAlive_ = parser_->keep_alive();
    const std::string& target = parser_->target;
    const auto path = std::string_view(target).substr(0, target.find('?'));
    auto script = server_.scriptOfPath.find(std::string(path));
    if (script == server_.scriptOfPath.end()) {
      recordRefusal(404);
      return respond(refusal(404, "NO SUCH SCRIPT"));
    }
    // The game sends spaces as '+', so the query is decoded here rather than by a library.
    auto params = std::make_shared<std::multimap<std::string, std::string>>(parseQuery(target));
    ParamLookup lookup = [params](std::string_view key, bool& duplicated) -> std::optional<std::string> {
      auto range = params->equal_range(std::string(key));
      if (range.first == range.second) return std::nullopt;
      duplicated = std::next(range.first) != range.second;
      return range.first->second;
    };
    const std::string& name = script->second;
    try {
      if (auto reply = server_.service.answerFromMemory(name, lookup)) return respond(*reply);
    } catch (const std::exception&) {
      return respond(refusal(500, "SERVER ERROR"));
    }
    if (handWrite(name, lookup)) return;
    // Anything that may wait on the database leaves the I/O thread.
    asio::post(server_.workers, [self = shared_from_this(), &name, lookup = std::move(lookup),
                                 address = clientAddress()] {
      Reply reply;
      try {
        reply = self->server_.service.handle(name, lookup, address);
      } catch (const std::exception&) {
        reply = refusal(500, "SERVER ERROR");
      }
      asio::post(self->socket_.get_executor(), [self, reply = std::move(reply)] { self->respond(reply); });
    });
  }

  // A request whose only wait is a write goes straight to the store's writer, which hands the
  // answer back to this connection's thread once it is committed: no worker in between.
  bool handWrite(const std::string& name, const ParamLookup& lookup) {
    server_.writesUnanswered.fetch_add(1);
    bool taken = false;
    try {
      taken = server_.service.handleWrite(
          name, lookup, clientAddress(), [self = shared_from_this()](GameService::Answer answer) {
            struct Answered {
              std::atomic<int>& unanswered;
              ~Answered() { unanswered.fetch_sub(1); }
            } answered{self->server_.writesUnanswered};
            asio::post(self->socket_.get_executor(), [self, answer = std::move(answer)] {
              Reply reply;
              try {
                reply = answer();
              } catch (const std::exception&) {
                reply = refusal(500, "SERVER ERROR");
              }
              self->respond(reply);
            });
          });
    } catch (const std::exception&) {
      taken = false;
    }
    if (!taken) server_.writesUnanswered.fetch_sub(1);
    return taken;
  }

  std::string clientAddress() const {
    const std::string& forwarded = parser_->forwardedFor;
    if (server_.options.trustForwardedFor && isLoopback(peer_) && !forwarded.empty()) {
      // The proxy appends the address it saw last.
      const auto comma = forwarded.rfind(',');
      const std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
      const auto first = last.find_first_not_of(' ');
      const auto end = last.find_last_not_of(' ');
      if (first != std::string::npos) return last.substr(first, end - first + 1);
    }
    return peer_;
  }

  // Refusals made before the request was read whole close the connection: what follows cannot be
  // trusted to start a request.
  void refuse(int status, std::string_view reason) {
    recordRefusal(status);
    keepAlive_ = false;
    respond(refusal(status, reason));
  }

  void respond(const Reply& reply) {
    if (closed_) return;
    out_.clear();
    appendResponse(out_, reply, keepAlive_);
    arm(server_.options.writeTimeoutMs);
    asio::async_write(socket_, asio::buffer(out_),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->close();
                        if (!self->keepAlive_) return self->lingerAndClose();
                        self->waitForRequest();
                      });
  }

  // Closing with unread bytes would reset the connection and could destroy the answer before the
  // client reads it, so the rest is read and dropped for a moment first.
  void lingerAndClose() {
    if (closed_) return;
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    arm(kLingerMs);
    discard();
  }

  void discard() {
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->discard();
                            });
  }

  // The timer waits for the earliest deadline set; a later deadline is only noted, and the timer
  // waits on when it wakes early, so most requests never touch the timer queue.
  void arm(int ms) {
    deadline_ = Clock::now() + std::chrono::milliseconds(ms);
    if (timerWaiting_ && timer_.expiry() <= deadline_) return;
    timer_.expires_at(deadline_);
    timerWaiting_ = true;
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec) return;  // moved to an earlier deadline, or closed
      self->timerWaiting_ = false;
      if (self->closed_) return;
      if (Clock::now() < self->deadline_)
        return self->arm(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              self->deadline_ - Clock::now())
                                              .count()) +
                         1);
      self->timedOut_ = true;
      self->close();
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ec;
    socket_.close(ec);
    timer_.cancel();
  }

  HttpServer::Impl& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::string peer_;
  std::string out_;
  Clock::time_point deadline_;
  bool timerWaiting_ = false;
  bool keepAlive_ = true;
  bool closed_ = false;
  bool timedOut_ = false;
};

int ioThreadsFor(const HttpOptions& options) {
  if (options.threads > 0) return options.threads;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

int connectionCapFor(const HttpOptions& options) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return options.maxConnections;
  const auto fit = static_cast<long long>(files.rlim_cur) - kSpareFiles;
  return static_cast<int>(std::max(1LL, std::min<long long>(options.maxConnections, fit)));
}

}  // namespace

HttpServer::Impl::Impl(GameService& s, HttpOptions o)
    : service(s),
      options(std::move(o)),
      contexts([this] {
        std::vector<std::unique_ptr<asio::io_context>> out;
        // One context per I/O thread: a connection stays on one thread, so it needs no locks.
        for (int i = 0; i < ioThreadsFor(options); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
      }()),
      acceptor(*contexts[0]),
      acceptPause(*contexts[0]),
      workers(static_cast<std::size_t>(options.workers > 0 ? options.workers : 128)) {
  options.maxConnections = connectionCapFor(options);
  for (const char* script : kScripts) scriptOfPath.emplace("/" + std::string(script) + ".php", script);
  Reply busy = refusal(503, "SERVER BUSY, TRY AGAIN");
  appendResponse(busyResponse, busy, false);
  for (auto& c : contexts) guards.push_back(asio::make_work_guard(*c));
}

void HttpServer::Impl::accept() {
  acceptor.async_accept(nextContext(), [this](beast::error_code ec, tcp::socket socket) {
    if (!acceptor.is_open() || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of files or memory for now: the kernel holds the queue while we wait a moment.
      acceptPause.expires_after(std::chrono::milliseconds(50));
      acceptPause.async_wait([this](beast::error_code) {
        if (acceptor.is_open()) accept();
      });
      return;
    }
    if (open.load() >= options.maxConnections) {
      refuseBusy(std::move(socket));
    } else {
      openGauge.add(1);
      open.fetch_add(1);
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto session = std::make_shared<Session>(*this, std::move(socket));
      asio::post(session->executor(), [session] { session->start(); });
    }
    accept();
  });
}

void HttpServer::Impl::refuseBusy(tcp::socket socket) {
  // Full: say so at once and close, without keeping anything for this connection.
  refusedCounter.add();
  beast::error_code ec;
  socket.non_blocking(true, ec);
  socket.write_some(asio::buffer(busyResponse), ec);
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

HttpServer::HttpServer(GameService& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind() {
  auto& s = *impl_;
  const std::string where = s.options.host + ":" + std::to_string(s.options.port);
  try {
    tcp::resolver resolver(*s.contexts[0]);
    const auto results = resolver.resolve(s.options.host, std::to_string(s.options.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
    if (results.empty()) throw std::runtime_error("no address");
    const tcp::endpoint endpoint = results.begin()->endpoint();
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(s.options.backlog);
    port_ = s.acceptor.local_endpoint().port();
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot listen on " + where + ": " + e.what());
  }
  return port_;
}

void HttpServer::serve() {
  auto& s = *impl_;
  asio::post(*s.contexts[0], [&s] {
    if (s.acceptor.is_open() && !s.stopping) s.accept();
  });
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < s.contexts.size(); ++i) threads.emplace_back([&s, i] { s.contexts[i]->run(); });
  s.serving = true;
  s.contexts[0]->run();
  for (auto& t : threads) t.join();
}

void HttpServer::waitUntilServing() const {
  // A stop() that came first makes serve() return at once, so starters may also stop waiting.
  while (!impl_->serving && !impl_->stopping) std::this_thread::yield();
}

void HttpServer::stop() {
  auto& s = *impl_;
  if (s.stopping.exchange(true)) return;
  asio::post(*s.contexts[0], [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
    s.acceptPause.cancel();
  });
  // Requests already handed to the database finish (and are committed) before the threads end.
  s.workers.join();
  while (s.writesUnanswered.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.guards.clear();
  for (auto& c : s.contexts) c->stop();
}

int HttpServer::openConnections() const { return impl_->open.load(); }

}  // namespace tr::gameserver
