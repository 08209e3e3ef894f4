// Bytes per second that readByte delivers from a file, refills included.
#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace greldock::bench {
namespace {

constexpr int channel = 1;

void readByteThroughFile(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    BenchDrive drive("DATA.TXT", textOfLines(size, 80));
    ChannelTable& channels = drive.channels;

    // Opening and closing are timed too, and weigh more per byte at the small size.
    for (auto _ : state) {
        channels.openChannel("C:\\DATA.TXT", channel, OpenMode::Input);
        // The sum uses each byte read, and DoNotOptimize keeps the compiler from dropping it as
        // unused.
        unsigned sum = 0;
        while (std::optional<unsigned char> byte = channels.readByte(channel)) sum += *byte;
        benchmark::DoNotOptimize(sum);
        channels.closeChannel(channel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
// 2 << 10 is 2048 bytes, 25 lines of 80 and one of 48; 1 << 20 is 1 MiB.
BENCHMARK(readByteThroughFile)->Arg(2 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace greldock::bench
