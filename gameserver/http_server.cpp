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
#include <boost/beast/http/error.hpp>

#include "gameserver/envelope.hpp"
#include "gameserver/game_service.hpp"
#include "gameserver/http_request.hpp"
#include "gameserver/log.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/query_string.hpp"
#include "gameserver/rate_limit.hpp"
#include "gameserver/static_files.hpp"

namespace tr::gameserver {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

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

void appendHead(std::string& out, int status, std::string_view contentType, std::size_t length,
                bool keepAlive, bool http10 = false) {
  out += http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(status);
  out += ' ';
  out += reasonPhrase(status);
  out += "\r\nContent-Type: ";
  out += contentType;
  out += "\r\nContent-Length: ";
  out += std::to_string(length);
  out += keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
}

void appendResponse(std::string& out, const Reply& reply, bool keepAlive) {
  appendHead(out, reply.httpStatus, "text/plain; charset=utf-8", reply.body.size(), keepAlive);
  out += reply.body;
}

}  // namespace

// Where a connection came in: the game's address or the operators' /metrics one.
enum class Role { kGame, kMetrics };

struct HttpServer::Impl {
  Impl(GameService& service, HttpOptions options);

  void accept(tcp::acceptor& from, Role role);
  // Full, or this address has all its connections: say so at once and close, keeping nothing.
  void refuseAtOnce(tcp::socket socket, const std::string& response);
  asio::io_context& nextContext() { return *contexts[nextIndex++ % contexts.size()]; }
  std::int64_t now() const { return serverClock->nowEpochSeconds(); }

  GameService& service;
  HttpOptions options;
  std::shared_ptr<const Clock> serverClock;
  std::unordered_map<std::string, std::string> scriptOfPath;  // "/zq_get_current.php" -> "zq_get_current"
  std::string busyResponse;
  std::string addressBusyResponse;
  std::atomic<int> open{0};
  std::atomic<int> metricsOpen{0};
  ConnectionCounts perAddress;
  RateLimiter reads;
  // The process's figures: shared by every server in it, so they move by steps, never set.
  Gauge& openGauge = metrics().gauge("tessarune_open_connections");
  Counter& refusedCounter = metrics().counter("tessarune_connections_refused_total");
  Counter& readLimitedCounter = metrics().counter("tessarune_rate_limited_total", {{"limit", "reads"}});
  std::atomic<bool> serving{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> writesUnanswered{0};  // handed straight to the store's writer, not answered yet
  std::size_t nextIndex = 0;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  tcp::acceptor acceptor;
  tcp::acceptor metricsAcceptor;
  asio::thread_pool workers;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  // `countedAs` is the address this connection already counts against, if any.
  Session(HttpServer::Impl& server, tcp::socket socket, Role role, std::string peer, std::string countedAs)
      : server_(server),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(server.options.maxHeaderBytes + server.options.maxBodyLength + 16384),
        role_(role),
        peer_(std::move(peer)),
        countedAs_(std::move(countedAs)) {}
  ~Session() {
    if (!countedAs_.empty()) server_.perAddress.remove(countedAs_);
    if (role_ == Role::kMetrics) {
      server_.metricsOpen.fetch_sub(1);
      return;
    }
    // The gauge moves first, so whoever sees `open` change sees the gauge agree.
    server_.openGauge.add(-1);
    server_.open.fetch_sub(1);
  }

  tcp::socket::executor_type executor() { return socket_.get_executor(); }

  void start() { waitForRequest(); }

 private:
  void waitForRequest() {
    if (closed_) return;
    // Pipelined requests are already here; otherwise wait, holding no buffer, for the next one.
    if (buffer_.size() > 0) return readRequest();
    if (buffer_.capacity() > 4096) buffer_.shrink_to_fit();
    arm(server_.options.idleTimeoutMs);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->close();
      self->readRequest();
    });
  }

  void readRequest() {
    parser_.emplace(RequestLimits{server_.options.maxHeaderBytes, server_.options.maxHeaderFields,
                                  server_.options.maxBodyLength});
    // One deadline for the whole request: a client trickling bytes cannot move it.
    arm(server_.options.requestTimeoutMs);
    parse();
  }

  // Parses what is buffered and reads on until the header, then the whole request, is in. The
  // parser is fed by parseSome(), never by Beast's own read loop, so how the bytes were split on
  // the way cannot change the outcome.
  void parse() {
    if (closed_) return;
    beast::error_code ec;
    switch (parseSome(*parser_, buffer_, ec)) {
      case ParseStep::kHeader:
        return onHeader();
      case ParseStep::kDone:
        return dispatch();
      case ParseStep::kFailed:
        return onReadError(ec);
      case ParseStep::kNeedMore:
        break;
    }
    // Reads grow from 512 bytes as Beast's own loop does, so a small request costs a small buffer.
    const std::size_t room = buffer_.max_size() - buffer_.size();
    if (room == 0) return onReadError(bhttp::error::buffer_overflow);
    const std::size_t want = std::min(room, std::max<std::size_t>(512, buffer_.capacity() - buffer_.size()));
    socket_.async_read_some(buffer_.prepare(want),
                            [self = shared_from_this()](beast::error_code readError, std::size_t n) {
                              self->buffer_.commit(n);
                              // A peer that went away mid-request, or a deadline: nothing to answer.
                              if (readError) return self->close();
                              self->parse();
                            });
  }

  void onHeader() {
    auto& p = *parser_;
    if (p.target.size() > server_.options.maxTargetLength) return refuse(414, "REQUEST TOO LONG");
    if (role_ == Role::kGame && p.method != bhttp::verb::get && p.method != bhttp::verb::post) {
      return refuse(405, "METHOD NOT ALLOWED");
    }
    if (p.is_done()) return dispatch();
    if (p.expectContinue) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->parse();
                        });
      return;
    }
    parse();
  }

  void onReadError(beast::error_code ec) {
    if (closed_ || timedOut_ || !parser_->got_some()) return close();
    if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
      return parser_->sawRequestLine ? refuse(431, "HEADERS TOO LARGE") : refuse(414, "REQUEST TOO LONG");
    }
    if (ec == bhttp::error::body_limit) return refuse(413, "REQUEST TOO LARGE");
    if (ec.category() == beast::error_code(bhttp::error::bad_method).category()) {
      return refuse(400, "BAD REQUEST");
    }
    close();
  }

  void dispatch() {
    if (server_.stopping.load(std::memory_order_relaxed)) return close();
    keepAlive_ = parser_->keep_alive();
    if (role_ == Role::kMetrics) return answerMetrics();
    const std::string& target = parser_->target;
    const auto path = std::string_view(target).substr(0, target.find('?'));
    auto script = server_.scriptOfPath.find(std::string(path));
    if (script == server_.scriptOfPath.end() && server_.options.web) {
      const StaticFiles::Request web{parser_->method == bhttp::verb::get ? "GET" : "POST", target,
                                     parser_->acceptEncoding, parser_->ifNoneMatch, keepAlive_};
      if (auto raw = server_.options.web->respond(web)) return respondRaw(std::move(*raw));
    }
    if (script == server_.scriptOfPath.end()) {
      recordRefusal(404);
      return respond(refusal(404, "NO SUCH SCRIPT"));
    }
    const std::string address = clientAddress();
    if (!countAs(address)) return refuse(429, "TOO MANY CONNECTIONS");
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
      if (auto reply = server_.service.answerFromMemory(name, lookup, address)) return respond(*reply);
    } catch (const std::exception&) {
      return respond(refusal(500, "SERVER ERROR"));
    }
    // Writes have a bucket of their own (in the service) and go straight to the writer.
    if (handWrite(name, lookup, address)) return;
    // The reads that reach the database are bounded per address before they take a worker, so a flood from
    // one address is answered here, on the I/O thread, and costs the others nothing.
    if (!server_.reads.allow(address, server_.now())) {
      server_.readLimitedCounter.add();
      recordRequest(name, 429, 0);
      return respond(refusal(429, "TOO MANY REQUESTS"));
    }
    // Anything that may wait on the database leaves the I/O thread.
    asio::post(server_.workers, [self = shared_from_this(), &name, lookup = std::move(lookup), address] {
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
  bool handWrite(const std::string& name, const ParamLookup& lookup, const std::string& address) {
    server_.writesUnanswered.fetch_add(1);
    bool taken = false;
    try {
      taken = server_.service.handleWrite(
          name, lookup, address, [self = shared_from_this()](GameService::Answer answer) {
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

  // Behind a trusted proxy the connection counts against the address it carries requests for, which
  // is known only once a request is in (and may change between requests on a proxy's kept
  // connection). False when that address has all its connections already.
  bool countAs(const std::string& address) {
    if (server_.options.maxConnectionsPerAddress <= 0 || address == countedAs_) return true;
    if (!server_.options.trustForwardedFor || !isLoopback(peer_)) return true;  // counted at accept
    if (!countedAs_.empty()) server_.perAddress.remove(countedAs_);
    countedAs_.clear();
    if (!server_.perAddress.add(address)) return false;
    countedAs_ = address;
    return true;
  }

  void answerMetrics() {
    // The operators' scraper speaks HTTP/1.0 and takes one answer per connection.
    keepAlive_ = false;
    const auto& p = *parser_;
    const std::string_view target = p.target;
    const std::string_view path = target.substr(0, target.find('?'));
    int status = 200;
    std::string body;
    if (p.method != bhttp::verb::get) {
      status = 405;
      body = "only GET\n";
    } else if (path != "/metrics") {
      status = 404;
      body = "not found\n";
    } else {
      body = server_.options.metricsText ? server_.options.metricsText() : metrics().render();
    }
    out_.clear();
    appendHead(out_, status, status == 200 ? "text/plain; version=0.0.4; charset=utf-8" : "text/plain",
               body.size(), false, true);
    out_ += body;
    write();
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
    std::string out;
    appendResponse(out, reply, keepAlive_);
    respondRaw(std::move(out));
  }

  void respondRaw(std::string response) {
    if (closed_) return;
    out_ = std::move(response);
    write();
  }

  void write() {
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
    deadline_ = SteadyClock::now() + std::chrono::milliseconds(ms);
    if (timerWaiting_ && timer_.expiry() <= deadline_) return;
    timer_.expires_at(deadline_);
    timerWaiting_ = true;
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec) return;  // moved to an earlier deadline, or closed
      self->timerWaiting_ = false;
      if (self->closed_) return;
      if (SteadyClock::now() < self->deadline_)
        return self->arm(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              self->deadline_ - SteadyClock::now())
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
  Role role_;
  std::string peer_;
  std::string countedAs_;
  std::string out_;
  SteadyClock::time_point deadline_;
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

tcp::endpoint endpointOf(asio::io_context& context, const std::string& host, int port) {
  tcp::resolver resolver(context);
  const auto results =
      resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service);
  if (results.empty()) throw std::runtime_error("no address");
  return results.begin()->endpoint();
}

int listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, int backlog) {
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(backlog);
  return acceptor.local_endpoint().port();
}

}  // namespace

HttpServer::Impl::Impl(GameService& s, HttpOptions o)
    : service(s),
      options(std::move(o)),
      serverClock(options.clock ? options.clock : std::make_shared<SystemClock>()),
      perAddress(options.maxConnectionsPerAddress),
      reads(options.readsPerMinute, options.readsPerMinute),
      contexts([this] {
        std::vector<std::unique_ptr<asio::io_context>> out;
        // One context per I/O thread: a connection stays on one thread, so it needs no locks.
        for (int i = 0; i < ioThreadsFor(options); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
      }()),
      acceptor(*contexts[0]),
      metricsAcceptor(*contexts[0]),
      workers(static_cast<std::size_t>(options.workers > 0 ? options.workers : 128)) {
  options.maxConnections = connectionCapFor(options);
  for (const char* script : kScripts) scriptOfPath.emplace("/" + std::string(script) + ".php", script);
  appendResponse(busyResponse, refusal(503, "SERVER BUSY, TRY AGAIN"), false);
  appendResponse(addressBusyResponse, refusal(429, "TOO MANY CONNECTIONS"), false);
  for (auto& c : contexts) guards.push_back(asio::make_work_guard(*c));
}

void HttpServer::Impl::accept(tcp::acceptor& from, Role role) {
  from.async_accept(nextContext(), [this, &from, role](beast::error_code ec, tcp::socket socket) {
    if (!from.is_open() || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of files or memory for now: the kernel holds the queue while we wait a moment.
      auto pause = std::make_shared<asio::steady_timer>(*contexts[0], std::chrono::milliseconds(50));
      pause->async_wait([this, &from, role, pause](beast::error_code) {
        if (from.is_open()) accept(from, role);
      });
      return;
    }
    accept(from, role);
    beast::error_code peerError;
    const auto peer = socket.remote_endpoint(peerError);
    if (peerError) return;
    std::string address = peer.address().to_string();
    if (role == Role::kMetrics ? metricsOpen.load() >= options.maxMetricsConnections
                               : open.load() >= options.maxConnections) {
      if (role == Role::kGame) refusedCounter.add();
      return refuseAtOnce(std::move(socket), busyResponse);
    }
    // Behind a trusted proxy the proxy's connections are counted by the address they forward.
    std::string countedAs;
    if (options.maxConnectionsPerAddress > 0 && !(options.trustForwardedFor && isLoopback(address))) {
      if (!perAddress.add(address)) {
        recordRefusal(429);
        return refuseAtOnce(std::move(socket), addressBusyResponse);
      }
      countedAs = address;
    }
    if (role == Role::kMetrics) {
      metricsOpen.fetch_add(1);
    } else {
      openGauge.add(1);
      open.fetch_add(1);
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto session =
        std::make_shared<Session>(*this, std::move(socket), role, std::move(address), std::move(countedAs));
    asio::post(session->executor(), [session] { session->start(); });
  });
}

void HttpServer::Impl::refuseAtOnce(tcp::socket socket, const std::string& response) {
  beast::error_code ec;
  socket.non_blocking(true, ec);
  socket.write_some(asio::buffer(response), ec);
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
    port_ =
        listenOn(s.acceptor, endpointOf(*s.contexts[0], s.options.host, s.options.port), s.options.backlog);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot listen on " + where + ": " + e.what());
  }
  if (s.options.metricsPort >= 0) {
    try {
      metricsPort_ = listenOn(s.metricsAcceptor,
                              endpointOf(*s.contexts[0], s.options.metricsHost, s.options.metricsPort), 64);
    } catch (const std::exception& e) {
      throw std::runtime_error("metrics: cannot listen on " + s.options.metricsHost + ":" +
                               std::to_string(s.options.metricsPort) + ": " + e.what());
    }
  }
  return port_;
}

void HttpServer::serve() {
  auto& s = *impl_;
  asio::post(*s.contexts[0], [&s] {
    if (s.stopping) return;
    if (s.acceptor.is_open()) s.accept(s.acceptor, Role::kGame);
    if (s.metricsAcceptor.is_open()) s.accept(s.metricsAcceptor, Role::kMetrics);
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
    s.metricsAcceptor.close(ec);
  });
  // Requests already handed to the database finish (and are committed) before the threads end.
  s.workers.join();
  while (s.writesUnanswered.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.guards.clear();
  for (auto& c : s.contexts) c->stop();
}

int HttpServer::openConnections() const { return impl_->open.load(); }

}  // namespace tr::gameserver
