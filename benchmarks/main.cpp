/*
 * Runs the registered jobs and prints each one's best time beside its ratio to its yardstick.
 * `addJob` stores the job and registers its benchmark under the same name, and that name later
 * joins times to jobs. Repetitions of different jobs may interleave, so the reporter only gathers
 * times while they run and works out the ratios in `Finalize`, in the order of registration.
 */
#include <algorithm>
#include <cstdio>
#include <map>

#include "jobs.h"

namespace {

std::vector<Job> allJobs;

/// Keeps each job's best time, which is the one least disturbed by the rest of the machine.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning false would keep the library from running the benchmarks.
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repetitions also yield aggregates such as the standard deviation, which would pass for a
      // very short time.
      if (run.run_type != Run::RT_Iteration) continue;
      // `function_name` lacks suffixes such as the iteration count, so it equals `Job::name`.
      double& best = _nanoseconds.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime()).first->second;
      best = std::min(best, run.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    std::printf("%-52s %14s %8s %8s\n", "job", "ns", "ratio", "limit");
    for (const Job& job : allJobs) {
      if (!_nanoseconds.contains(job.name)) continue;
      std::printf("%-52s %14.1f", job.name.c_str(), _nanoseconds[job.name]);
      // A job without a yardstick, or whose yardstick was filtered out, gets no ratio.
      if (_nanoseconds.contains(job.yardstick)) {
        const double ratio = _nanoseconds[job.name] / _nanoseconds[job.yardstick];
        std::printf(" %8.2f %8.2f%s", ratio, job.limit, ratio > job.limit ? "  missed" : "");
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> _nanoseconds;
};

}  // namespace

benchmark::internal::Benchmark* addJob(const Job& job, std::function<void(benchmark::State&)> run) {
  allJobs.push_back(job);
  return benchmark::RegisterBenchmark(job.name.c_str(), std::move(run))->UseRealTime();
}

int main(int argc, char** argv) {
  // Short repetitions in random order spread any disturbance over all jobs. The caller's arguments come last, and win.
  std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.05",
                            "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> arguments(argv, argv + argc);
  // The pointers lead into `defaults`, which therefore has to outlive `arguments`.
  for (std::string& argument : defaults) arguments.insert(arguments.begin() + 1, argument.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());

  addSpeedJobs();
  addGrowthJobs();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
