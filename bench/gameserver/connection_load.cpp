// Bounded connection loads on a game server at 127.0.0.1, all from one Asio thread:
//   connection_load PORT IDLE SLOW NEW_PER_SECOND SECONDS [KEEP [PROBES_PER_SECOND [SPLIT [TARGET]]]]
// IDLE clients each make one request and then keep their connection open, doing nothing; SLOW
// clients send a request line and then one header line every 2 s, never finishing, and connect
// again when cut off; every second NEW_PER_SECOND new clients connect, make one request, and keep
// their connection as the game's client does, for KEEP seconds (0: to the end). Meanwhile 16 kept
// connections send PROBES_PER_SECOND normal requests, evenly paced. Prints "ready" once the idle
// clients are in, then at the end the latencies of new clients (connect to whole answer) and of
// the probes, apart for the first SPLIT seconds after "ready" and for the rest (when the caller
// runs other loads beside), and how long slow clients were kept.
// Clients bind to 127.0.0.2-127.0.0.60 in turn, so the loopback's ports do not run out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
// After <utility>: Boost 1.74's Asio uses std::exchange without including it.
#include <boost/asio.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// Latencies of the two phases: before and after the split.
struct Phases {
  std::vector<double> ms[2];
};
Clock::time_point splitAt = Clock::time_point::max();
int phaseNow() { return Clock::now() < splitAt ? 0 : 1; }

struct Totals {
  Phases newLatencies;
  int newFailed = 0;
  int idleUp = 0;
  int idleFailed = 0;
  int idleLost = 0;  // idle connections the server closed during the run
  int slowCut = 0;
  double slowLongestSeconds = 0;
  int slowOpen = 0;
  bool stopping = false;
};

Totals totals;
std::string request;
unsigned nextSource = 0;

tcp::endpoint nextSourceAddress() {
  const unsigned last = 2 + (nextSource++ % 59);
  return {asio::ip::make_address_v4("127.0.0." + std::to_string(last)), 0};
}

bool openFrom(tcp::socket& socket) {
  error_code ec;
  socket.open(tcp::v4(), ec);
  if (!ec) socket.bind(nextSourceAddress(), ec);
  return !ec;
}

// A client that makes one request and then holds the connection; `done` gets the latency or -1.
class KeptClient : public std::enable_shared_from_this<KeptClient> {
 public:
  KeptClient(asio::io_context& io, tcp::endpoint server, std::function<void(double)> done,
             int keepSeconds = 0)
      : socket_(io), timer_(io), server_(server), done_(std::move(done)), keepSeconds_(keepSeconds) {}

  void start() {
    started_ = Clock::now();
    if (!openFrom(socket_)) return finish(-1);
    socket_.async_connect(server_, [self = shared_from_this()](error_code ec) {
      if (ec) return self->finish(-1);
      asio::async_write(self->socket_, asio::buffer(request), [self](error_code ec2, std::size_t) {
        if (ec2) return self->finish(-1);
        self->readAnswer();
      });
    });
  }

 private:
  void readAnswer() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->finish(-1);
      self->answer_.append(self->chunk_, n);
      const auto headEnd = self->answer_.find("\r\n\r\n");
      const auto lengthAt = self->answer_.find("Content-Length: ");
      if (headEnd != std::string::npos && lengthAt != std::string::npos) {
        const std::size_t length = std::strtoul(self->answer_.c_str() + lengthAt + 16, nullptr, 10);
        if (self->answer_.size() >= headEnd + 4 + length) {
          const bool ok = self->answer_.compare(0, 12, "HTTP/1.1 200") == 0;
          self->finish(ok ? std::chrono::duration<double, std::milli>(Clock::now() - self->started_).count()
                          : -1);
          self->hold();
          return;
        }
      }
      self->readAnswer();
    });
  }
  void hold() {
    // Kept open for its time or to the end; a read that ends first means the server closed it.
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (!totals.stopping && ec && !self->letGo_) ++totals.idleLost;
    });
    if (keepSeconds_ <= 0) return;
    timer_.expires_after(std::chrono::seconds(keepSeconds_));
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (ec) return;
      self->letGo_ = true;
      error_code ignored;
      self->socket_.close(ignored);
    });
  }
  void finish(double ms) {
    if (reported_) return;
    reported_ = true;
    done_(ms);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  tcp::endpoint server_;
  std::function<void(double)> done_;
  int keepSeconds_;
  Clock::time_point started_;
  std::string answer_;
  char chunk_[1024];
  bool reported_ = false;
  bool letGo_ = false;
};

Phases probeLatencies;
int probesSkipped = 0;
int probesFailed = 0;

// One of the kept connections the paced normal requests go over.
class ProbeConnection : public std::enable_shared_from_this<ProbeConnection> {
 public:
  ProbeConnection(asio::io_context& io, tcp::endpoint server) : socket_(io), server_(server) {}
  void connect() {
    if (!openFrom(socket_)) return;
    socket_.async_connect(server_, [self = shared_from_this()](error_code ec) { self->up_ = !ec; });
  }
  bool free() const { return up_ && !busy_; }
  void send() {
    busy_ = true;
    answer_.clear();
    started_ = Clock::now();
    asio::async_write(socket_, asio::buffer(request),
                      [self = shared_from_this()](error_code ec, std::size_t) {
                        if (ec) return self->fail();
                        self->read();
                      });
  }

 private:
  void read() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->fail();
      self->answer_.append(self->chunk_, n);
      const auto headEnd = self->answer_.find("\r\n\r\n");
      const auto lengthAt = self->answer_.find("Content-Length: ");
      if (headEnd != std::string::npos && lengthAt != std::string::npos &&
          self->answer_.size() >=
              headEnd + 4 + std::strtoul(self->answer_.c_str() + lengthAt + 16, nullptr, 10)) {
        if (self->answer_.compare(0, 12, "HTTP/1.1 200") != 0) ++probesFailed;
        probeLatencies.ms[phaseNow()].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - self->started_).count());
        self->busy_ = false;
        return;
      }
      self->read();
    });
  }
  void fail() {
    ++probesFailed;
    up_ = false;
  }

  tcp::socket socket_;
  tcp::endpoint server_;
  Clock::time_point started_;
  std::string answer_;
  char chunk_[1024];
  bool up_ = false;
  bool busy_ = false;
};

std::vector<std::shared_ptr<KeptClient>> kept;

// Sends a request line, then a header line every 2 s; connects again when the server cuts it off.
class SlowClient : public std::enable_shared_from_this<SlowClient> {
 public:
  SlowClient(asio::io_context& io, tcp::endpoint server)
      : io_(io), socket_(io), timer_(io), server_(server) {}
  void start() {
    socket_ = tcp::socket(io_);
    opened_ = Clock::now();
    if (!openFrom(socket_)) return;
    socket_.async_connect(server_, [self = shared_from_this()](error_code ec) {
      if (ec) return self->again();
      ++totals.slowOpen;
      self->send("GET /zq_check_current.php?DEVICEID=slow&CURRENTID=%2D1 HTTP/1.1\r\n");
      self->watch();
    });
  }

 private:
  void send(std::string text) {
    line_ = std::move(text);
    asio::async_write(socket_, asio::buffer(line_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return;
      self->timer_.expires_after(std::chrono::seconds(2));
      self->timer_.async_wait([self](error_code ec2) {
        if (ec2 || totals.stopping) return;
        self->send("X-Slow-" + std::to_string(self->lines_++) + ": still typing\r\n");
      });
    });
  }
  void watch() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (!ec) return self->watch();  // an answer (the server refusing); wait for the close
      if (totals.stopping) return;
      --totals.slowOpen;
      ++totals.slowCut;
      const double kept = std::chrono::duration<double>(Clock::now() - self->opened_).count();
      totals.slowLongestSeconds = std::max(totals.slowLongestSeconds, kept);
      self->timer_.cancel();
      self->again();
    });
  }
  void again() {
    if (totals.stopping) return;
    error_code ignored;
    socket_.close(ignored);
    lines_ = 0;
    asio::post(io_, [self = shared_from_this()] { self->start(); });
  }

  asio::io_context& io_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  tcp::endpoint server_;
  Clock::time_point opened_;
  std::string line_;
  char chunk_[512];
  int lines_ = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: connection_load PORT IDLE SLOW NEW_PER_SECOND SECONDS [TARGET]\n";
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
  const int idle = std::atoi(argv[2]);
  const int slow = std::atoi(argv[3]);
  const int perSecond = std::atoi(argv[4]);
  const int seconds = std::atoi(argv[5]);
  const int keep = argc > 6 ? std::atoi(argv[6]) : 0;
  const int probesPerSecond = argc > 7 ? std::atoi(argv[7]) : 0;
  const int split = argc > 8 ? std::atoi(argv[8]) : seconds;
  const std::string target = argc > 9 ? argv[9] : "/zq_get_current.php?DEVICEID=probe&CURRENTID=%2D1";
  request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
  const tcp::endpoint server(asio::ip::make_address_v4("127.0.0.1"), port);
  asio::io_context io(1);

  // The idle crowd, a few hundred at a time.
  int idleStarted = 0;
  std::function<void()> startIdle = [&] {
    for (int i = 0; i < 500 && idleStarted < idle; ++i, ++idleStarted) {
      auto c = std::make_shared<KeptClient>(io, server, [&](double ms) {
        ms < 0 ? ++totals.idleFailed : ++totals.idleUp;
        if (totals.idleUp + totals.idleFailed == idle) {
          std::printf("ready: %d idle connections up, %d failed\n", totals.idleUp, totals.idleFailed);
          std::fflush(stdout);
        }
      });
      kept.push_back(c);
      c->start();
    }
    if (idleStarted < idle) asio::post(io, startIdle);
  };
  if (idle > 0) {
    startIdle();
  } else {
    std::printf("ready: no idle connections\n");
    std::fflush(stdout);
  }
  std::vector<std::shared_ptr<SlowClient>> slowClients;
  for (int i = 0; i < slow; ++i) {
    slowClients.push_back(std::make_shared<SlowClient>(io, server));
    slowClients.back()->start();
  }

  std::vector<std::shared_ptr<ProbeConnection>> probes;
  for (int i = 0; i < 16 && probesPerSecond > 0; ++i) {
    probes.push_back(std::make_shared<ProbeConnection>(io, server));
    probes.back()->connect();
  }
  asio::steady_timer probePace(io);
  const auto probeGap = std::chrono::microseconds(probesPerSecond > 0 ? 1000000 / probesPerSecond : 1000000);
  std::size_t nextProbe = 0;
  std::function<void()> probeTick = [&] {
    if (totals.stopping) return;
    bool sent = false;
    for (std::size_t i = 0; i < probes.size() && !sent; ++i) {
      auto& p = probes[(nextProbe + i) % probes.size()];
      if (p->free()) {
        p->send();
        sent = true;
        nextProbe += i + 1;
      }
    }
    if (!sent) ++probesSkipped;
    probePace.expires_at(probePace.expiry() + probeGap);
    probePace.async_wait([&](error_code) { probeTick(); });
  };

  // New clients at a steady rate, one every 1/perSecond s, after the idle ones are in.
  asio::steady_timer pace(io);
  const auto gap = std::chrono::microseconds(perSecond > 0 ? 1000000 / perSecond : 1000000);
  Clock::time_point begin{}, end{};
  std::function<void()> tick = [&] {
    if (begin == Clock::time_point{}) {
      if (totals.idleUp + totals.idleFailed < idle) {
        pace.expires_after(std::chrono::milliseconds(10));
        pace.async_wait([&](error_code) { tick(); });
        return;
      }
      begin = Clock::now();
      end = begin + std::chrono::seconds(seconds);
      splitAt = begin + std::chrono::seconds(split);
      pace.expires_at(begin);
      if (probesPerSecond > 0) {
        probePace.expires_at(begin + std::chrono::milliseconds(500));
        probePace.async_wait([&](error_code) { probeTick(); });
      }
    }
    if (Clock::now() >= end) {
      totals.stopping = true;
      io.stop();
      return;
    }
    if (perSecond > 0) {
      auto c = std::make_shared<KeptClient>(
          io, server,
          [](double ms) {
            if (ms < 0) {
              ++totals.newFailed;
            } else {
              totals.newLatencies.ms[phaseNow()].push_back(ms);
            }
          },
          keep);
      kept.push_back(c);
      c->start();
    }
    pace.expires_at(pace.expiry() + gap);
    pace.async_wait([&](error_code) { tick(); });
  };
  tick();
  io.run();

  auto show = [](const char* what, const std::vector<double>& l) {
    std::printf("%s: %zu answered, p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n", what,
                l.size(), percentile(l, 0.5), percentile(l, 0.9), percentile(l, 0.99), percentile(l, 0.999),
                l.empty() ? 0.0 : *std::max_element(l.begin(), l.end()));
  };
  std::printf("new clients failed: %d; normal requests failed: %d, not sent (all 16 busy): %d\n",
              totals.newFailed, probesFailed, probesSkipped);
  show("new clients, first phase", totals.newLatencies.ms[0]);
  if (probesPerSecond > 0) show("normal requests, first phase", probeLatencies.ms[0]);
  if (split < seconds) {
    show("new clients, second phase", totals.newLatencies.ms[1]);
    if (probesPerSecond > 0) show("normal requests, second phase", probeLatencies.ms[1]);
  }
  std::printf("idle clients: %d up, %d failed; kept connections the server closed during the run: %d\n",
              totals.idleUp, totals.idleFailed, totals.idleLost);
  std::printf("slow clients: %d open at the end, %d cut off, longest kept %.1f s\n", totals.slowOpen,
              totals.slowCut, totals.slowLongestSeconds);
  // Tens of thousands of sockets and their handlers would only be torn down again: leave at once.
  std::fflush(stdout);
  std::_Exit(0);
}
