// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the benchmarks: every figure is the median of N runs with
// the least and the most beside it (never the best run alone), and every
// benchmark prints its aims and whether each was met.
#include <string>
#include <vector>

namespace kel_bench {

struct Spread {
    double median = 0, min = 0, max = 0;
    size_t runs = 0;
};
Spread Of(std::vector<double> values);
// "12.3 (min 11.0, max 14.2)", each value written with `format` (printf), or
// with null to as many digits as the size of the value asks for.
std::string Text(const Spread& s, const char* format);
// "met" or "NOT MET".
const char* Verdict(bool met);
// "8 cores, load 11.2 7.9 6.1": the machine the figures were taken on (its
// load averages over 1, 5 and 15 minutes show whether it was shared).
std::string Machine();
// The machine's load over the last minute (runnable and waiting tasks), read
// beside each run so that a run's figure can be set beside the load it ran
// under; -1 when it cannot be read.
double LoadNow();
// "1.02x (run by run: 0.98 1.02 1.10, load 4.1 9.8 12.0)": the median of the
// ratios of the runs, each run's own ratio and the load it ran under
// (`loads` may be empty).
std::string RunRatios(const std::vector<double>& ratios, const std::vector<double>& loads, const char* format = "%.2f");

// Programs of google-benchmark benchmarks.
//
// An aim on a figure of one benchmark (its name as registered, with its
// arguments, e.g. "BM_SixteenStreams/16"): "time" (real time of one
// iteration, in the benchmark's unit), "cpu" (CPU time of one iteration) or
// the name of one of its counters. With `reference` set, the aim is on the
// ratio of the two benchmarks' figure repetition by repetition (the
// repetitions of all benchmarks take turns): its median, with each
// repetition's ratio and the machine's load beside it.
struct Aim {
    std::string text;        // what is aimed at, in words
    std::string benchmark;
    std::string figure;
    bool atMost = true;      // met when the median is at most `limit`; else at least
    double limit = 0;
    std::string reference;
};
// Runs the benchmarks `repetitions` times each (unless the command line says
// --benchmark_repetitions), the repetitions of all of them in turns; prints
// the median, min and max of every figure over the repetitions, then each
// aim with its median figure and whether it was met. The return value is the program's exit status.
int RunBenchmarks(int argc, char** argv, const std::vector<Aim>& aims, int repetitions = 5);

}  // namespace kel_bench
