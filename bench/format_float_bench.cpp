// Nanoseconds per formatFloat32, over values that take each of its paths.
#include <benchmark/benchmark.h>

#include <array>

#include "textio/number_output.h"

namespace greldock::bench {
namespace {

// Baud and node values as a drop file holds them, a fraction, a value below 1,
// and values that go to E notation.
constexpr std::array<float, 8> values = {14400.0f, 1.0f,        2.5f,    0.1f,
                                         -2.25f,   12345678.0f, 1.5e-7f, 3.4028235e38f};

void formatFloat32Mixed(benchmark::State& state) {
    std::size_t next = 0;
    for (auto _ : state) {
        std::string text = formatFloat32(values[next]);
        benchmark::DoNotOptimize(text);
        next = (next + 1) % values.size();
    }
}
BENCHMARK(formatFloat32Mixed);

// The common case in a notice: a whole baud rate.
void formatFloat32Baud(benchmark::State& state) {
    float baud = 28800.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(baud);
        std::string text = formatFloat32(baud);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(formatFloat32Baud);

}  // namespace
}  // namespace greldock::bench
