#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

/// A job's time is reported as a multiple of another's, its `yardstick`, beside the `limit` that it should keep to.
struct Job {
  std::string name;
  std::string yardstick = {};
  double limit = 0.0;
};

benchmark::internal::Benchmark* addJob(const Job& job, std::function<void(benchmark::State&)> run);

/// Times `work` on the inputs in turn, over and over.
template <class Input, class Work>
void addJob(const Job& job, std::vector<Input> inputs, Work work) {
  addJob(job, [inputs = std::move(inputs), work](benchmark::State& state) mutable {
    while (state.KeepRunningBatch(static_cast<benchmark::IterationCount>(inputs.size()))) {
      for (Input& input : inputs) benchmark::DoNotOptimize(work(input));
    }
  });
}

void addSpeedJobs();
void addGrowthJobs();
