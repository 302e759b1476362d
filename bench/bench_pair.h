// Paired timing: a benchmark's own work and its peer's, run one after the
// other in every iteration (their order swapped each time) so both see the
// same machine. The counters give each side's fastest and median round and
// the ratios of those (ours over the peer's; below 1 we are faster).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class PairedRounds {
 public:
  template <class Ours, class Peer>
  void Round(Ours ours, Peer peer) {
    if (rounds_++ % 2) {
      peer_.push_back(Time(peer));
      ours_.push_back(Time(ours));
    } else {
      ours_.push_back(Time(ours));
      peer_.push_back(Time(peer));
    }
  }

  void Report(benchmark::State& state) {
    if (ours_.empty()) return;
    double oursMin = Min(ours_), peerMin = Min(peer_), oursMed = Median(ours_), peerMed = Median(peer_);
    state.counters["ours_us"] = oursMin * 1e6;
    state.counters["peer_us"] = peerMin * 1e6;
    state.counters["ratio_min"] = oursMin / peerMin;
    state.counters["ratio_med"] = oursMed / peerMed;
  }

 private:
  using Clock = std::chrono::steady_clock;
  template <class Work>
  static double Time(Work work) {
    auto t0 = Clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  static double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
  static double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  }
  std::vector<double> ours_, peer_;
  unsigned rounds_ = 0;
};
