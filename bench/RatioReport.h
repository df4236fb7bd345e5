// Runs a benchmark program and then prints ratios between its benchmarks, so that a figure and its
// baseline come from one run on one machine. Each benchmark's time is the median of its repetitions
// (a single run when there is one); the benchmarks are repeated and interleaved at random unless the
// command line says otherwise, which keeps a burst of load on a shared machine from landing on one
// side only. Used from a benchmark's main, on the main thread.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// "label: <speed of faster> / <speed of baseline>" for two benchmarks that move the same bytes per
// iteration: the baseline's time per iteration divided by the measured one's.
struct Ratio {
    const char* label;
    const char* measured;  // benchmark function name, as registered
    const char* baseline;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) samples_[name].push_back(run.GetAdjustedRealTime());
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios_) {
            const double measured = Time(ratio.measured);
            const double baseline = Time(ratio.baseline);
            if (measured <= 0 || baseline <= 0) {
                std::printf("ratio %-48s n/a (not run)\n", ratio.label);
                continue;
            }
            std::printf("ratio %-48s %.2f  (%s against %s)\n", ratio.label, baseline / measured,
                        ratio.measured, ratio.baseline);
        }
        std::fflush(stdout);
    }

  private:
    // The median time per iteration of a benchmark, 0 when it did not run. Every benchmark of a
    // program reports in the same unit.
    double Time(const std::string& name) {
        auto median = medians_.find(name);
        if (median != medians_.end()) return median->second;
        auto found = samples_.find(name);
        if (found == samples_.end() || found->second.empty()) return 0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::vector<Ratio> ratios_;
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
};

// Runs the registered benchmarks and prints the ratios. Unless the command line sets them, each
// benchmark runs `repetitions` times, interleaved at random with the others.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, int repetitions = 5) {
    std::vector<std::string> extra;
    bool repeats = false;
    for (int i = 1; i < argc; ++i) repeats = repeats || std::strstr(argv[i], "repetitions") != nullptr;
    if (!repeats) {
        extra.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
        extra.push_back("--benchmark_enable_random_interleaving=true");
        extra.push_back("--benchmark_report_aggregates_only=true");
    }
    std::vector<char*> args(argv, argv + argc);
    for (std::string& arg : extra) args.push_back(arg.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
