// The ceiling of each HTTP library on its own: a server that answers every request with the same
// fixed text, to load with wrk beside nginx. Chooses the library for the game server.
//   minimal_http httplib|beast PORT ANSWER_FILE [THREADS]
#include <httplib.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>  // before Boost 1.74's Asio, which uses std::exchange without including it
#include <vector>

#ifdef TESSARUNE_HAVE_BEAST
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#endif

namespace {

int serveHttplib(int port, const std::string& answer, int threads) {
  httplib::Server server;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_keep_alive_max_count(100000);
  server.set_tcp_nodelay(true);
  int listenSocket = -1;
  server.set_socket_options([&](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listenSocket = sock;
  });
  // Answered before the library's regular-expression routing, as the game server does.
  server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  if (!server.bind_to_port("127.0.0.1", port)) return 1;
  ::listen(listenSocket, 1024);
  server.listen_after_bind();
  return 0;
}

#ifdef TESSARUNE_HAVE_BEAST
namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const std::string& answer) : stream_(std::move(socket)), answer_(answer) {}
  void start() { read(); }

 private:
  void read() {
    request_ = {};
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return;
                       self->respond();
                     });
  }
  void respond() {
    response_ = {};
    response_.result(http::status::ok);
    response_.version(request_.version());
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    response_.keep_alive(request_.keep_alive());
    response_.body() = answer_;
    response_.prepare_payload();
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || !self->response_.keep_alive()) return;
      self->read();
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::empty_body> request_;
  http::response<http::string_body> response_;
  const std::string& answer_;
};

void accept(tcp::acceptor& acceptor, const std::string& answer) {
  acceptor.async_accept([&](beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      socket.set_option(tcp::no_delay(true));
      std::make_shared<Session>(std::move(socket), answer)->start();
    }
    accept(acceptor, answer);
  });
}

int serveBeast(int port, const std::string& answer, int threads) {
  asio::io_context io(threads);
  tcp::acceptor acceptor(io);
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(1024);
  accept(acceptor, answer);
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back([&io] { io.run(); });
  io.run();
  for (auto& t : pool) t.join();
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: minimal_http httplib|beast PORT ANSWER_FILE [THREADS]\n";
    return 2;
  }
  const std::string library = argv[1];
  const int port = std::atoi(argv[2]);
  std::ifstream in(argv[3]);
  std::stringstream text;
  text << in.rdbuf();
  const std::string answer = text.str();
  if (library == "httplib") return serveHttplib(port, answer, argc > 4 ? std::atoi(argv[4]) : 256);
#ifdef TESSARUNE_HAVE_BEAST
  if (library == "beast") return serveBeast(port, answer, argc > 4 ? std::atoi(argv[4]) : 8);
#endif
  std::cerr << "library not built in: " << library << "\n";
  return 2;
}
