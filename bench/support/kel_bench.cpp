// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_bench/figures.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace kel_bench {

// Takes the values by copy, so sorting them leaves the caller's order alone; `runs` counts every
// value, and an empty vector gives all zeros with `runs` 0.
Spread Of(std::vector<double> values) {
    Spread s;
    s.runs = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value and an even count the mean of the two middle ones:
    // sorted {1, 2, 4, 9} gives (2 + 4) / 2 = 3.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

namespace {

// Writes one value with the printf `format`, or with null chooses the digits by the value's size,
// its sign ignored: 0.0004 gives "400u", 1234.4 gives "1234", 12.34 gives "12.3" and 1.234 gives
// "1.23". Zero takes the "%.3g" branch and gives "0".
std::string Number(double v, const char* format) {
    char text[64];
    if (!format) {
        const double a = v < 0 ? -v : v;
        if (a > 0 && a < 1e-3) {
            // As google-benchmark writes it: 322u is 322e-6 (a time per item in seconds).
            std::snprintf(text, sizeof text, "%.3gu", v * 1e6);
            return text;
        }
        format = a >= 1000 ? "%.0f" : a >= 10 ? "%.1f" : "%.3g";
    }
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

std::string Text(const Spread& s, const char* format) {
    return Number(s.median, format) + " (min " + Number(s.min, format) + ", max " + Number(s.max, format) + ")";
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

// When /proc/loadavg cannot be read, `text` stays empty and only "N cores" is returned.
std::string Machine() {
    std::string load;
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    char text[96] = "";
    if (in >> a >> b >> c) std::snprintf(text, sizeof text, ", load %.1f %.1f %.1f", a, b, c);
    return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores" + text;
}

// The first field of /proc/loadavg is the one-minute average; -1 when the file is missing or that
// field is not a number.
double LoadNow() {
    std::ifstream in("/proc/loadavg");
    double a = -1;
    if (!(in >> a)) return -1;
    return a;
}

// The loads are always written with one decimal, whatever `format` is. Ratios and loads are
// written in the order given, so the i-th load belongs to the i-th ratio.
std::string RunRatios(const std::vector<double>& ratios, const std::vector<double>& loads, const char* format) {
    const Spread s = Of(ratios);
    std::string text = Number(s.median, format) + "x [" + Number(s.min, format) + ".." + Number(s.max, format) +
                       "] (run by run:";
    for (double r : ratios) text += " " + Number(r, format);
    if (!loads.empty()) {
        text += "; load";
        for (double l : loads) text += " " + Number(l, "%.1f");
    }
    return text + ")";
}

namespace {

// The figures of one benchmark over its repetitions.
struct Figures {
    // `unit` comes from the last successful repetition. Once `error` is set, Values returns null
    // for the whole benchmark.
    std::string unit;
    std::vector<double> time, cpu;
    std::map<std::string, std::vector<double>> counters;
    // Holds one entry for each successful repetition, kept in step with `time` and `cpu`.
    std::vector<double> loads;   // the machine's load as each repetition ended
    std::string error;
};

const char* UnitName(benchmark::TimeUnit u) {
    switch (u) {
    case benchmark::kNanosecond: return "ns";
    case benchmark::kMicrosecond: return "us";
    case benchmark::kMillisecond: return "ms";
    case benchmark::kSecond: return "s";
    }
    return "";
}

// Keeps the raw repetitions of every benchmark, because medians are taken here. `order` lists the
// names in the order they were first reported, and the printing follows it.
class Reporter : public benchmark::BenchmarkReporter {
public:
    std::vector<std::string> order;
    std::map<std::string, Figures> figures;

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Only per-repetition runs are kept; the library's aggregate rows are skipped.
            if (r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.function_name;
            // Builds names such as "BM_SixteenStreams/16", the form that Aim::benchmark uses.
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            // This check comes before operator[] because that operator inserts the entry, so each
            // name enters `order` only once.
            if (!figures.count(name)) order.push_back(name);
            Figures& f = figures[name];
            // A failed repetition still creates the entry, so the benchmark is listed, but it adds
            // no figures.
            if (r.error_occurred) {
                f.error = r.error_message;
                continue;
            }
            f.unit = UnitName(r.time_unit);
            f.time.push_back(r.GetAdjustedRealTime());
            f.cpu.push_back(r.GetAdjustedCPUTime());
            for (const auto& c : r.counters) f.counters[c.first].push_back(c.second.value);
            // The load is read when the repetition is reported, after it has ended.
            f.loads.push_back(LoadNow());
        }
    }

    // A figure's values, one a repetition in the order they ran; null when
    // there are none.
    const std::vector<double>* Values(const std::string& name, const std::string& figure) const {
        // Null when the benchmark is unknown, when any of its repetitions failed, or when the
        // figure is absent or has no values.
        auto it = figures.find(name);
        if (it == figures.end() || !it->second.error.empty()) return nullptr;
        const Figures& f = it->second;
        // "time" and "cpu" name the built-in figures; any other name is looked up among the
        // counters.
        const std::vector<double>* v = figure == "time" ? &f.time : figure == "cpu" ? &f.cpu : nullptr;
        if (!v) {
            auto c = f.counters.find(figure);
            if (c == f.counters.end()) return nullptr;
            v = &c->second;
        }
        return v->empty() ? nullptr : v;
    }

    // The median of a figure; false when there is none.
    bool Median(const std::string& name, const std::string& figure, double* out) const {
        const std::vector<double>* v = Values(name, figure);
        if (!v) return false;
        *out = Of(*v).median;
        return true;
    }
};

}  // namespace

int RunBenchmarks(int argc, char** argv, const std::vector<Aim>& aims, int repetitions) {
    // The copy lets flags be inserted. The inserted pointers point into the locals `repeat` and
    // `interleave`, which outlive Initialize and the runs.
    std::vector<char*> args(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    bool given = false;
    // Compares the first 23 characters, the length of "--benchmark_repetitions", so a flag the
    // user gave in any "=N" form is matched and kept.
    for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    // Inserting at index 1 keeps argv[0] first.
    if (!given) args.insert(args.begin() + 1, &repeat[0]);
    // The repetitions of all benchmarks taking turns, so that a benchmark
    // and its reference run under the same moments of a shared machine and
    // an aim on their ratio is taken repetition by repetition.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool ordered = false;
    for (int i = 1; i < argc; ++i) ordered = ordered || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!ordered) args.insert(args.begin() + 1, &interleave[0]);
    // Initialize removes the flags it recognised and lowers `count`. Anything left beyond the
    // program name is reported, and the exit status is then 1.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // Flushed before the runs, so this line comes before anything the benchmarks write while they
    // run.
    std::printf("%s; every figure is the median of the repetitions (min, max)\n", Machine().c_str());
    std::fflush(stdout);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& name : reporter.order) {
        const Figures& f = reporter.figures[name];
        if (!f.error.empty()) {
            std::printf("%-32s failed: %s\n", name.c_str(), f.error.c_str());
            continue;
        }
        const Spread time = Of(f.time);
        std::printf("%-32s %zu runs   time %s %s   CPU %s %s", name.c_str(), time.runs, Text(time, nullptr).c_str(),
                    f.unit.c_str(), Text(Of(f.cpu), nullptr).c_str(), f.unit.c_str());
        // Counters come in name order, because `counters` is a std::map.
        for (const auto& c : f.counters) std::printf("   %s %s", c.first.c_str(), Text(Of(c.second), nullptr).c_str());
        std::printf("\n");
    }
    // The status becomes 1 only when an aim cannot be measured; an aim that is measured but not
    // met prints NOT MET and leaves the status unchanged.
    int status = 0;
    if (aims.empty()) std::printf("aim: none; the figures stand beside their references for comparison\n");
    for (const Aim& a : aims) {
        // `reference` starts at 1, so the zero check passes when there is no reference. With a
        // reference, a median of 0 counts as not measured.
        double value = 0, reference = 1;
        const bool have = reporter.Median(a.benchmark, a.figure, &value) &&
                          (a.reference.empty() || reporter.Median(a.reference, a.figure, &reference));
        if (!have || reference == 0) {
            std::printf("aim: %s   not measured   %s\n", a.text.c_str(), Verdict(false));
            status = 1;
            continue;
        }
        if (!a.reference.empty()) {
            // Repetition by repetition: each against the reference's
            // repetition of the same turn.
            const std::vector<double>* mine = reporter.Values(a.benchmark, a.figure);
            const std::vector<double>* theirs = reporter.Values(a.reference, a.figure);
            std::vector<double> ratios, loads;
            // The loads are those of the aimed benchmark's repetitions. Median succeeded above, so
            // operator[] finds an existing entry.
            const std::vector<double>& load = reporter.figures[a.benchmark].loads;
            // Pairs repetition i of each benchmark and skips a pair whose reference is 0, together
            // with its load. For example, mine {10, 12, 11} against theirs {9, 10, 10} gives 1.11,
            // 1.2 and 1.1, whose median is 1.11.
            for (size_t i = 0; mine && theirs && i < mine->size() && i < theirs->size(); ++i)
                if ((*theirs)[i] != 0) {
                    ratios.push_back((*mine)[i] / (*theirs)[i]);
                    if (i < load.size()) loads.push_back(load[i]);
                }
            const double figure = Of(ratios).median;
            // The aim is judged on the median of the ratios, not on the ratio of the two medians.
            // It is not met when no pair could be formed.
            const bool met = !ratios.empty() && (a.atMost ? figure <= a.limit : figure >= a.limit);
            std::printf("aim: %s   %s (%s %s)   %s\n", a.text.c_str(), RunRatios(ratios, loads, nullptr).c_str(),
                        a.atMost ? "<=" : ">=", Number(a.limit, nullptr).c_str(), Verdict(met));
            continue;
        }
        const double figure = value;
        // Without a reference, the median itself is compared with the limit.
        const bool met = a.atMost ? figure <= a.limit : figure >= a.limit;
        std::printf("aim: %s   %s (%s %s)   %s\n", a.text.c_str(), Number(figure, nullptr).c_str(),
                    a.atMost ? "<=" : ">=", Number(a.limit, nullptr).c_str(), Verdict(met));
    }
    std::fflush(stdout);
    return status;
}

}  // namespace kel_bench
