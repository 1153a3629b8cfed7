// Serves the game's scripts over HTTP: GET or POST "/<script>.php" with the parameters in the query
// string. Event-driven (Asio, Boost.Beast's parser): a few I/O threads hold every open connection,
// and requests that wait on the database run on a pool of workers. Connections, header sizes and
// counts, bodies and every phase of a request are bounded; a refused request gets a non-"OK" envelope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
  // Connections open now (for tests and benchmarks).
  int openConnections() const;

  struct Impl;  // the connections' side, in http_server.cpp

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace tr::gameserver
