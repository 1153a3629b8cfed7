// What the per-address token buckets cost a request: one allow() for a single busy address, for
// addresses spread over a large crowd, and from many threads at once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gameserver/rate_limit.hpp"

namespace {

tr::gameserver::RateLimiter& limiter() {
  static tr::gameserver::RateLimiter instance(1e9, 1e9);
  return instance;
}

std::vector<std::string> addresses(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back("10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." +
                  std::to_string(i & 255));
  }
  return out;
}

void OneAddress(benchmark::State& state) {
  const std::string address = "203.0.113.7";
  std::int64_t now = 1784116800;
  for (auto _ : state) benchmark::DoNotOptimize(limiter().allow(address, now));
}
BENCHMARK(OneAddress)->Threads(1)->Threads(8)->Threads(16);

void ManyAddresses(benchmark::State& state) {
  static const auto crowd = addresses(200000);
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
  for (auto _ : state) {
    benchmark::DoNotOptimize(limiter().allow(crowd[i % crowd.size()], 1784116800));
    i += 104729;
  }
}
BENCHMARK(ManyAddresses)->Threads(1)->Threads(8)->Threads(16);

}  // namespace

BENCHMARK_MAIN();
