// vexamor-cli's batch loop in process: 10 000 analysis requests, parsed, dispatched, analysed and
// answered as JSON lines, the way `vexamor-cli batch --jobs N < requests > answers` runs them.
// Goal: two workers answer at least 1.8 times the requests per second of one, on 2 cores.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <streambuf>
#include <string>

#include "app_handle.hpp"
#include "batch.hpp"
#include "standard_streams.hpp"

namespace {

constexpr int requests_per_batch = 10000;
constexpr const char* methods[] = {"calculate_lc50", "calculate_logit", "calculate_weibull",
                                   "calculate_spearman_karber"};

// Drops bytes, like a stream sent to /dev/null.
class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// `method` < 4 uses that method for every request; 4 cycles through all four.
std::string batch_input(std::size_t method) {
    std::string input;
    for (int i = 0; i < requests_per_batch; ++i) {
        const char* name = methods[method < 4 ? method : static_cast<std::size_t>(i) % 4];
        input += std::string("{\"command\":\"") + name +
                 "\",\"args\":{\"data\":{\"concentrations\":[1,2,4,8,16],"
                 "\"total_organisms\":[10,10,10,10,10],\"dead_organisms\":[0,2,5,8,10]}}}\n";
    }
    return input;
}

void BatchOf10000Requests(benchmark::State& state) {
    const std::string input = batch_input(static_cast<std::size_t>(state.range(0)));
    // The requests come from a file, as with `< requests`; answers, console lines and diagnostics
    // (the Spearman–Kärber lines) go to /dev/null.
    std::FILE* requests_file = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), requests_file);
    std::fflush(requests_file);
    const int requests = ::fileno(requests_file);
    const int null = ::open("/dev/null", O_WRONLY);
    vexamor::cli::LineSink dropped(null);
    DiscardingBuffer discard;
    std::ostream unused(&discard);
    vexamor::cli::CliAppHandle app(unused, unused);
    vexamor::cli::BatchOptions options;
    options.jobs = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        ::lseek(requests, 0, SEEK_SET);
        vexamor::cli::run_batch(requests, null, app, dropped, dropped, options);
    }
    ::close(null);
    std::fclose(requests_file);
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * requests_per_batch, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(state.range(0) < 4 ? methods[state.range(0)] : "all four methods in turn") +
                   ", " + std::to_string(state.range(1)) + " worker(s)");
}

// Wall-clock time: the workers' CPU time adds up, the waiting for answers does not.
BENCHMARK(BatchOf10000Requests)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 4, 1), {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
