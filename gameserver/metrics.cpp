#include "gameserver/metrics.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "gameserver/log.hpp"

#ifndef TESSARUNE_VERSION
#define TESSARUNE_VERSION "0"
#endif
#ifndef TESSARUNE_COMMIT
#define TESSARUNE_COMMIT "unknown"
#endif

namespace tr::gameserver {

namespace {

void atomicAdd(std::atomic<double>& target, double amount) {
  double old = target.load(std::memory_order_relaxed);
  while (!target.compare_exchange_weak(old, old + amount, std::memory_order_relaxed)) {
  }
}

const std::vector<double>& defaultBounds() {
  static const std::vector<double> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                             0.1,    0.25,  0.5,    1,     2.5,  5,     10};
  return bounds;
}

std::string number(double v) {
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out.precision(9);
  out << v;
  return out.str();
}

std::string withLabel(const std::string& labels, const std::string& name, const std::string& value) {
  const std::string extra = name + "=\"" + value + "\"";
  if (labels.empty()) return "{" + extra + "}";
  return labels.substr(0, labels.size() - 1) + "," + extra + "}";
}

}  // namespace

void Counter::add(double amount) {
  if (amount > 0) atomicAdd(value_, amount);
}

void Gauge::add(double amount) { atomicAdd(value_, amount); }

Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), buckets_(new std::atomic<std::uint64_t>[bounds_.size() + 1]) {
  for (std::size_t i = 0; i <= bounds_.size(); ++i) buckets_[i].store(0);
}

void Histogram::observe(double value) {
  std::size_t i = 0;
  while (i < bounds_.size() && value > bounds_[i]) ++i;
  buckets_[i].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  atomicAdd(sum_, value);
}

std::string renderLabels(const MetricLabels& labels) {
  if (labels.empty()) return {};
  std::string out = "{";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) out += ',';
    out += labels[i].first + "=\"";
    for (char c : labels[i].second) {
      if (c == '\\') {
        out += "\\\\";
      } else if (c == '"') {
        out += "\\\"";
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    out += '"';
  }
  return out + "}";
}

Metrics::Family& Metrics::family(const std::string& name, Kind kind) {
  auto [it, fresh] = families_.try_emplace(name);
  if (fresh) it->second.kind = kind;
  if (it->second.kind != kind) throw std::logic_error("metric " + name + " used as two kinds");
  return it->second;
}

void Metrics::describe(const std::string& name, const std::string& help) {
  std::lock_guard lock(mutex_);
  help_[name] = help;
}

Counter& Metrics::counter(const std::string& name, const MetricLabels& labels) {
  std::lock_guard lock(mutex_);
  auto& slot = family(name, Kind::kCounter).counters[renderLabels(labels)];
  if (!slot) slot = std::make_unique<Counter>();
  return *slot;
}

Gauge& Metrics::gauge(const std::string& name, const MetricLabels& labels) {
  std::lock_guard lock(mutex_);
  auto& slot = family(name, Kind::kGauge).gauges[renderLabels(labels)];
  if (!slot) slot = std::make_unique<Gauge>();
  return *slot;
}

Histogram& Metrics::histogram(const std::string& name, const MetricLabels& labels,
                              const std::vector<double>& bounds) {
  std::lock_guard lock(mutex_);
  auto& slot = family(name, Kind::kHistogram).histograms[renderLabels(labels)];
  if (!slot) slot = std::make_unique<Histogram>(bounds.empty() ? defaultBounds() : bounds);
  return *slot;
}

std::string Metrics::render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [name, f] : families_) {
    if (auto help = help_.find(name); help != help_.end()) {
      out += "# HELP " + name + " ";
      for (char c : help->second) {
        if (c == '\\') {
          out += "\\\\";
        } else if (c == '\n') {
          out += "\\n";
        } else {
          out += c;
        }
      }
      out += "\n";
    }
    switch (f.kind) {
      case Kind::kCounter:
        out += "# TYPE " + name + " counter\n";
        for (const auto& [labels, c] : f.counters) out += name + labels + " " + number(c->value()) + "\n";
        break;
      case Kind::kGauge:
        out += "# TYPE " + name + " gauge\n";
        for (const auto& [labels, g] : f.gauges) out += name + labels + " " + number(g->value()) + "\n";
        break;
      case Kind::kHistogram:
        out += "# TYPE " + name + " histogram\n";
        for (const auto& [labels, h] : f.histograms) {
          std::uint64_t running = 0;
          for (std::size_t i = 0; i < h->bounds().size(); ++i) {
            running += h->bucket(i);
            out += name + "_bucket" + withLabel(labels, "le", number(h->bounds()[i])) + " " +
                   std::to_string(running) + "\n";
          }
          running += h->bucket(h->bounds().size());
          out += name + "_bucket" + withLabel(labels, "le", "+Inf") + " " + std::to_string(running) + "\n";
          out += name + "_sum" + labels + " " + number(h->sum()) + "\n";
          out += name + "_count" + labels + " " + std::to_string(h->count()) + "\n";
        }
        break;
    }
  }
  if (withProcess_) out += renderProcessFigures();
  return out;
}

std::string renderProcessFigures() {
  // Read at each scrape from the kernel; a figure that cannot be read is left out, its family kept.
  std::string out;
  auto family = [&out](const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
  };
  rusage usage{};
  family("process_cpu_seconds_total", "counter", "User and system CPU time spent, in seconds.");
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    out += "process_cpu_seconds_total " + number(cpu) + "\n";
  }
  long pages = -1, residentPages = -1;
  std::ifstream("/proc/self/statm") >> pages >> residentPages;
  const double pageSize = static_cast<double>(::sysconf(_SC_PAGESIZE));
  family("process_resident_memory_bytes", "gauge", "Resident memory size, in bytes.");
  if (residentPages >= 0) out += "process_resident_memory_bytes " + number(residentPages * pageSize) + "\n";
  family("process_virtual_memory_bytes", "gauge", "Virtual memory size, in bytes.");
  if (pages >= 0) out += "process_virtual_memory_bytes " + number(pages * pageSize) + "\n";
  family("process_open_fds", "gauge", "Open file descriptors (connections included).");
  std::error_code ec;
  std::size_t open = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
    ++open;
  if (!ec && open > 0)
    out += "process_open_fds " + std::to_string(open - 1) + "\n";  // less the listing's own
  family("process_max_fds", "gauge", "The open-file limit; the connection cap follows it.");
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    out += "process_max_fds " + std::to_string(files.rlim_cur) + "\n";
  family("process_start_time_seconds", "gauge",
         "Start time of the process, in seconds since the Unix epoch.");
  static const double started =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  out += "process_start_time_seconds " + number(std::floor(started)) + "\n";
  return out;
}

void registerServerSeries(Metrics& m, const std::string& version, const std::string& commit) {
  static constexpr const char* kScripts[] = {"zq_get_current",   "zq_check_current", "zq_get_results",
                                             "zq_get_yesterday", "zq_get_countries", "zq_add_pushID"};
  m.describe("tessarune_build_info", "The server's version and the commit it was built from; always 1.");
  m.gauge("tessarune_build_info", {{"version", version}, {"commit", commit}}).set(1);
  m.describe("tessarune_requests_total", "Game requests answered, by script and HTTP status.");
  m.describe("tessarune_request_seconds", "Time to answer a game request, by script.");
  for (const char* script : kScripts) {
    for (const char* status : {"200", "503"})
      m.counter("tessarune_requests_total", {{"script", script}, {"status", status}});
    m.histogram("tessarune_request_seconds", {{"script", script}});
  }
  m.describe("tessarune_writer_queue_depth", "Writes waiting after a writer took its group.");
  m.gauge("tessarune_writer_queue_depth");
  m.describe("tessarune_writer_group_size", "Writes committed together in one transaction.");
  m.histogram("tessarune_writer_group_size", {}, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
  m.describe("tessarune_db_errors_total", "Storage failures, by cause.");
  for (const char* cause : {"request", "read_failed", "write_failed", "connection_lost", "reminders"})
    m.counter("tessarune_db_errors_total", {{"cause", cause}});
  m.describe("tessarune_reminders_planned_total", "Reminders claimed for sending.");
  m.counter("tessarune_reminders_planned_total");
  m.describe("tessarune_reminders_sent_total", "Reminders the push service accepted.");
  m.counter("tessarune_reminders_sent_total");
  m.describe("tessarune_reminders_invalid_total",
             "Reminders refused because the device's identifier is invalid.");
  m.counter("tessarune_reminders_invalid_total");
  m.describe("tessarune_reminders_failed_total", "Reminders left for a later round or given up.");
  m.counter("tessarune_reminders_failed_total");
  m.describe("tessarune_push_request_seconds", "Time of one request to the push service.");
  m.histogram("tessarune_push_request_seconds");
  m.describe("tessarune_reminder_plan_seconds", "Time of one claim statement (planning and claiming).");
  m.histogram("tessarune_reminder_plan_seconds");
  m.describe("tessarune_open_connections", "HTTP connections open now.");
  m.gauge("tessarune_open_connections");
  m.describe("tessarune_connections_refused_total", "Connections answered 503 because the server was full.");
  m.counter("tessarune_connections_refused_total");
  m.describe("tessarune_requests_refused_total",
             "Requests the front end refused before any script saw them, by HTTP status.");
  for (const char* status : {"400", "404", "405", "413", "414", "429", "431"})
    m.counter("tessarune_requests_refused_total", {{"status", status}});
  m.describe("tessarune_rate_limited_total", "Requests answered 429, by the bucket that ran dry.");
  for (const char* limit : {"new_devices", "writes", "reads"})
    m.counter("tessarune_rate_limited_total", {{"limit", limit}});
}

void recordRequest(std::string_view script, int httpStatus, double seconds, std::string_view address) {
  if (accessLogOpen()) logAccess(script, address, httpStatus, seconds);
  static constexpr std::string_view kKnown[] = {"zq_get_current",   "zq_check_current", "zq_get_results",
                                                "zq_get_yesterday", "zq_get_countries", "zq_add_pushID",
                                                "zq_log",           "zq_get_results2"};
  constexpr std::size_t kOther = std::size(kKnown);
  struct Slot {
    int status;
    Counter* requests;
  };
  // Each thread keeps its handles, so the hot path neither allocates nor takes the registry's lock.
  thread_local std::array<std::vector<Slot>, kOther + 1> counters;
  thread_local std::array<Histogram*, kOther + 1> latency{};
  std::size_t index = kOther;
  for (std::size_t i = 0; i < kOther; ++i) {
    if (script == kKnown[i]) index = i;
  }
  // Names outside the game's scripts share one label, so a client cannot grow the registry.
  const std::string name = index == kOther ? "other" : std::string();
  const std::string_view label = index == kOther ? std::string_view(name) : kKnown[index];
  auto& slots = counters[index];
  Counter* requests = nullptr;
  for (const auto& slot : slots) {
    if (slot.status == httpStatus) requests = slot.requests;
  }
  if (!requests) {
    requests = &metrics().counter("tessarune_requests_total",
                                  {{"script", std::string(label)}, {"status", std::to_string(httpStatus)}});
    slots.push_back({httpStatus, requests});
  }
  if (!latency[index])
    latency[index] = &metrics().histogram("tessarune_request_seconds", {{"script", std::string(label)}});
  requests->add();
  latency[index]->observe(seconds);
}

void recordRefusal(int httpStatus) {
  // Only the front end's own few statuses come here, so the labels stay a handful; each thread
  // keeps its handles, as hostile traffic is what makes refusals many.
  thread_local std::vector<std::pair<int, Counter*>> counters;
  for (const auto& [status, counter] : counters) {
    if (status == httpStatus) return counter->add();
  }
  Counter& counter =
      metrics().counter("tessarune_requests_refused_total", {{"status", std::to_string(httpStatus)}});
  counters.emplace_back(httpStatus, &counter);
  counter.add();
}

Metrics& metrics() {
  static Metrics& registry = []() -> Metrics& {
    static Metrics made;
    registerServerSeries(made, TESSARUNE_VERSION, TESSARUNE_COMMIT);
    made.includeProcessFigures(true);
    renderProcessFigures();  // fixes the start time
    return made;
  }();
  return registry;
}

}  // namespace tr::gameserver
