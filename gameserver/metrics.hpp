// Figures for operators in the Prometheus text format: counters, gauges and latency histograms kept in
// one process-wide registry. The HTTP front end serves them at GET /metrics on an address of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tr::gameserver {

using MetricLabels = std::vector<std::pair<std::string, std::string>>;

class Counter {
 public:
  void add(double amount = 1);
  double value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> value_{0};
};

class Gauge {
 public:
  void set(double value) { value_.store(value, std::memory_order_relaxed); }
  void add(double amount);
  double value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> value_{0};
};

class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void observe(double value);
  const std::vector<double>& bounds() const { return bounds_; }
  std::uint64_t bucket(std::size_t i) const { return buckets_[i].load(std::memory_order_relaxed); }
  std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  double sum() const { return sum_.load(std::memory_order_relaxed); }

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;  // one per bound (not cumulative)
  std::atomic<std::uint64_t> count_{0};
  std::atomic<double> sum_{0};
};

class Metrics {
 public:
  // Handles stay valid for the registry's life; hot paths keep them rather than look them up.
  Counter& counter(const std::string& name, const MetricLabels& labels = {});
  Gauge& gauge(const std::string& name, const MetricLabels& labels = {});
  // Seconds, from half a millisecond to ten seconds, unless bounds are given at the first use.
  Histogram& histogram(const std::string& name, const MetricLabels& labels = {},
                       const std::vector<double>& bounds = {});

  void add(const std::string& name, const MetricLabels& labels, double amount = 1) {
    counter(name, labels).add(amount);
  }
  void observe(const std::string& name, const MetricLabels& labels, double value) {
    histogram(name, labels).observe(value);
  }

  // The family's HELP line. A family without one is rendered without it.
  void describe(const std::string& name, const std::string& help);

  // The exposition text, families sorted by name; the process's own figures (memory, open files,
  // CPU) follow when `withProcess` was set.
  std::string render() const;
  void includeProcessFigures(bool withProcess) { withProcess_ = withProcess; }

 private:
  enum class Kind { kCounter, kGauge, kHistogram };
  struct Family {
    Kind kind = Kind::kCounter;
    std::map<std::string, std::unique_ptr<Counter>> counters;  // by rendered label set
    std::map<std::string, std::unique_ptr<Gauge>> gauges;
    std::map<std::string, std::unique_ptr<Histogram>> histograms;
  };
  Family& family(const std::string& name, Kind kind);

  mutable std::mutex mutex_;
  std::map<std::string, Family> families_;
  std::map<std::string, std::string> help_;
  bool withProcess_ = false;
};

// The process's registry, holding every series the README documents from the start (at 0), the
// build's version and commit, and the process's own figures.
Metrics& metrics();

// Describes and creates at 0 the server's documented series in a registry. A family the server
// adds gets its line there too: the tests hold every family of /metrics to a HELP (promtool).
void registerServerSeries(Metrics& registry, const std::string& version, const std::string& commit);

// The process's resident memory, open files and CPU time in the format (standard names).
std::string renderProcessFigures();

// One answered request: tessarune_requests_total{script,status} and the latency histogram by script.
// Cheap enough for every request (a thread keeps its own handles).
// With the access log open, each request is written there too (`address` the client's, when known).
void recordRequest(std::string_view script, int httpStatus, double seconds, std::string_view address = {});
// A request the front end refused before any script saw it (malformed, too large, an unknown
// path, a method it does not serve), by its status: tessarune_requests_refused_total.
void recordRefusal(int httpStatus);

// "name{a=\"x\",b=\"y\"}" label text, with the format's escapes; empty for no labels.
std::string renderLabels(const MetricLabels& labels);

}  // namespace tr::gameserver
