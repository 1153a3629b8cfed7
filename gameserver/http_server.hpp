// Serves the game's scripts over HTTP: GET or POST "/<script>.php" with the parameters in the query
// string. Event-driven (Asio, Boost.Beast's parser): a few I/O threads hold every open connection,
// and requests that wait on the database run on a pool of workers. Connections, header sizes and
// counts, bodies and every phase of a request are bounded; a refused request gets a non-"OK" envelope.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gameserver/clock.hpp"

namespace tr::gameserver {

class GameService;
class StaticFiles;

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                     // 0 picks a free port
  int threads = 0;                     // I/O threads; 0: one per core, at most 16
  int workers = 0;                     // threads for requests that wait on the database; 0: 128
  int backlog = 4096;                  // pending connections the kernel may hold
  int maxConnections = 50000;          // beyond it a new connection is answered 503 and closed
  std::size_t maxTargetLength = 2048;  // path and query string
  std::size_t maxHeaderBytes = 8192;   // request line and header lines together
  std::size_t maxHeaderFields = 64;
  std::size_t maxBodyLength = 4096;
  int idleTimeoutMs = 60000;       // a kept-alive connection may wait this long for its next request
  int requestTimeoutMs = 10000;    // from a request's first byte to its last, however slowly it comes
  int writeTimeoutMs = 10000;      // to take an answer
  bool trustForwardedFor = false;  // take the client address from X-Forwarded-For sent by a local proxy
  // Per client address (the forwarded one behind a trusted proxy): open connections at most, and
  // requests handed to the database a minute (a bucket holding one minute's worth). 0: no limit.
  int maxConnectionsPerAddress = 1000;
  double readsPerMinute = 2400;
  std::shared_ptr<const Clock> clock;  // the buckets' time; the system clock when empty
  // GET /metrics on an address of its own, served by the same I/O threads under the same limits
  // (sizes, deadlines, the cap per address) with a connection cap of its own. -1: off.
  std::string metricsHost = "127.0.0.1";
  int metricsPort = -1;
  int maxMetricsConnections = 1024;
  std::function<std::string()> metricsText;
  std::shared_ptr<const StaticFiles> web;  // the browser build, answered for paths no script has
};

class HttpServer {
 public:
  HttpServer(GameService& service, HttpOptions options);
  ~HttpServer();

  // Binds; throws std::runtime_error when the address cannot be had. Returns the bound port.
  int bind();
  // Serves until stop(); blocks.
  void serve();
  // Returns once serve() is accepting connections (call from another thread).
  void waitUntilServing() const;
  // Waits for the requests handed to workers, then stops; callable from any thread, and before serve().
  void stop();
  int port() const { return port_; }
  // The /metrics port once bound, or -1 when off.
  int metricsPort() const { return metricsPort_; }
  // Connections open now (for tests and benchmarks).
  int openConnections() const;

  struct Impl;  // the connections' side, in http_server.cpp

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  int metricsPort_ = -1;
};

}  // namespace tr::gameserver
