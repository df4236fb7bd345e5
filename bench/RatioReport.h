// Runs a benchmark program and then prints ratios between its benchmarks, so that a figure and its
// baseline come from one run on one machine. The benchmarks are repeated and interleaved at random
// unless the command line says otherwise; each ratio is printed from the medians of the repetitions
// and from the best ones (benchmarks registered with Best). On a shared machine whose load changes
// from second to second the steadiest figure is a paired one (RunPaired): the two sides run in
// turn within every iteration, and the ratio is the median over those pairs.
// Used from a benchmark's main, on the main thread.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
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

// "label: part / (part + count x rest)" as a percentage: the share of a run that one part takes when
// the rest of the run is `count` times another benchmark.
struct Share {
    const char* label;
    const char* part;
    const char* rest;
    double count;
};

// A benchmark run with RunPaired, whose counter "ratio" is printed under `label`.
struct Paired {
    const char* label;
    const char* benchmark;
};

// The body of a benchmark timed by `once`, which does the work of one iteration and returns the
// seconds of its timed part, or a negative value when it failed (register with UseManualTime).
inline void RunTimed(benchmark::State& state, const std::function<double()>& once,
                     int64_t bytesPerIteration) {
    for (auto _ : state) {
        const double seconds = once();
        if (seconds < 0) {
            state.SkipWithError("the work failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesPerIteration);
}

// The median of values (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The body of a paired benchmark: every iteration runs `measured` and `baseline` once each, taking
// turns at going first; each returns the seconds of its timed part, or a negative value when it
// failed. The counter "ratio" is the median over the iterations of baseline / measured (with
// perTime, measured / baseline), with the smallest and largest ("ratio_min", "ratio_max");
// "measured_s" and "baseline_s" are the medians of the two sides' seconds.
inline void RunPairs(benchmark::State& state, const std::function<double()>& measured,
                     const std::function<double()>& baseline, bool perTime) {
    std::vector<double> ratios, measuredSeconds, baselineSeconds;
    for (auto _ : state) {
        const bool measuredFirst = ratios.size() % 2 == 0;
        const double first = measuredFirst ? measured() : baseline();
        const double second = measuredFirst ? baseline() : measured();
        if (first <= 0 || second <= 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        measuredSeconds.push_back(measuredFirst ? first : second);
        baselineSeconds.push_back(measuredFirst ? second : first);
        ratios.push_back(perTime ? measuredSeconds.back() / baselineSeconds.back()
                                 : baselineSeconds.back() / measuredSeconds.back());
        state.SetIterationTime(first + second);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["measured_s"] = Median(measuredSeconds);
    state.counters["baseline_s"] = Median(baselineSeconds);
}

// A paired speed: "ratio" is baseline time / measured time (1 or less: measured is slower).
inline void RunPaired(benchmark::State& state, const std::function<double()>& measured,
                      const std::function<double()>& baseline) {
    RunPairs(state, measured, baseline, false);
}

// A program beside its floor (or its twin): "ratio" is measured time / floor time (1 or more: the
// distance to the floor); "measured_s" is the program's, "baseline_s" the floor's.
inline void RunAgainstFloor(benchmark::State& state, const std::function<double()>& measured,
                            const std::function<double()>& floor) {
    RunPairs(state, measured, floor, true);
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter(std::vector<Ratio> ratios, std::vector<Share> shares, std::vector<Paired> paired)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
          ratios_(std::move(ratios)),
          shares_(std::move(shares)),
          paired_(std::move(paired)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) samples_[name].push_back(run.GetAdjustedRealTime());
            if (run.run_type == Run::RT_Aggregate)
                aggregates_[run.aggregate_name][name] = run.GetAdjustedRealTime();
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end() && run.run_type == Run::RT_Aggregate)
                pairedRatios_[run.aggregate_name][name] = ratio->second.value;
            if (ratio != run.counters.end() && run.run_type == Run::RT_Iteration) {
                // Printed when it ran once: the median over its pairs, and their spread.
                pairedRatios_["once"][name] = ratio->second.value;
                for (const char* spread : {"ratio_min", "ratio_max"}) {
                    auto found = run.counters.find(spread);
                    if (found != run.counters.end()) pairedRatios_[spread][name] = found->second.value;
                }
                pairCounts_[name] = run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : ratios_) {
            std::printf("ratio %-40s", ratio.label);
            PrintByStatistic(ratio.measured, ratio.baseline, 2, "",
                             [](double measured, double baseline) { return baseline / measured; });
            std::printf("  (%s against %s)\n", ratio.measured, ratio.baseline);
        }
        for (const Share& share : shares_) {
            std::printf("share %-40s", share.label);
            const double count = share.count;
            PrintByStatistic(share.part, share.rest, 1, " %", [count](double part, double rest) {
                return 100 * part / (part + count * rest);
            });
            std::printf("  (%s against %g x %s)\n", share.part, share.count, share.rest);
        }
        for (const Paired& pair : paired_) {
            std::printf("paired %-39s", pair.label);
            const bool repeated = pairedRatios_["median"].count(pair.benchmark) != 0;
            if (repeated) {
                for (const char* statistic : {"median", "min", "max"}) {
                    auto found = pairedRatios_[statistic].find(pair.benchmark);
                    if (found != pairedRatios_[statistic].end())
                        std::printf("  %s %.2f", statistic, found->second);
                }
                std::printf("  (%s, over its repetitions)\n", pair.benchmark);
                continue;
            }
            const char* labels[] = {"median", "min", "max"};
            const char* statistics[] = {"once", "ratio_min", "ratio_max"};
            for (int i = 0; i < 3; ++i) {
                auto found = pairedRatios_[statistics[i]].find(pair.benchmark);
                if (found != pairedRatios_[statistics[i]].end())
                    std::printf("  %s %.2f", labels[i], found->second);
            }
            std::printf("  (%s, over its %lld pairs)\n", pair.benchmark,
                        static_cast<long long>(pairCounts_[pair.benchmark]));
        }
        std::fflush(stdout);
    }

  private:
    // Prints figure(time of a, time of b) for the median and the best repetitions, with `digits`
    // decimals and `unit` after it.
    template <typename Figure>
    void PrintByStatistic(const char* a, const char* b, int digits, const char* unit, Figure figure) {
        for (const char* statistic : {"median", "min"}) {
            const double first = Time(statistic, a);
            const double second = Time(statistic, b);
            std::printf("  %s ", statistic);
            if (first <= 0 || second <= 0) {
                std::printf("n/a");
            } else {
                std::printf("%.*f%s", digits, figure(first, second), unit);
            }
        }
    }

    // A benchmark's time per iteration by the statistic over its repetitions; the one run's time
    // when it ran once; 0 when it did not run. Every benchmark of a program reports in one unit.
    double Time(const std::string& statistic, const std::string& name) {
        auto aggregate = aggregates_[statistic].find(name);
        if (aggregate != aggregates_[statistic].end()) return aggregate->second;
        auto found = samples_.find(name);
        if (found == samples_.end() || found->second.size() != 1) return 0;
        return found->second.front();
    }

    std::vector<Ratio> ratios_;
    std::vector<Share> shares_;
    std::vector<Paired> paired_;
    std::map<std::string, std::map<std::string, double>> pairedRatios_;  // by statistic, benchmark
    std::map<std::string, int64_t> pairCounts_;                          // iterations, by benchmark
    std::map<std::string, std::vector<double>> samples_;                 // by benchmark
    std::map<std::string, std::map<std::string, double>> aggregates_;    // by statistic, benchmark
};

// Adds the best repetition ("min") to a benchmark's statistics: BENCHMARK(f)->...->ComputeStatistics(
// "min", bench::Best).
inline double Best(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

// The largest value over the repetitions ("max"), for the ratios of paired benchmarks.
inline double Most(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Runs the registered benchmarks and prints the ratios and shares. Unless the command line sets
// them, each benchmark runs `repetitions` times, interleaved at random with the others.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, std::vector<Share> shares = {},
                         std::vector<Paired> paired = {}, int repetitions = 5) {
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
    RatioReporter reporter(std::move(ratios), std::move(shares), std::move(paired));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
