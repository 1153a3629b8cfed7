#include "gameserver/metrics.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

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
  return out;
}

void recordRequest(std::string_view script, int httpStatus, double seconds) {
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
  static Metrics registry;
  return registry;
}

}  // namespace tr::gameserver
