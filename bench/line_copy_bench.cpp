// Bytes per second of the template copy's inner loop: the line reader on a
// template of 80-byte lines, and the line writer into the display file.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "textio/line_reader.h"

namespace greldock::bench {
namespace {

constexpr int templateChannel = 4;
constexpr int displayChannel = 5;

void copyLinesThroughFiles(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    BenchDrive drive("TEMPLATE.TXT", textOfLines(size, 80));
    ChannelTable& channels = drive.channels;
    LineReader reader(channels);

    for (auto _ : state) {
        channels.openChannel("C:\\TEMPLATE.TXT", templateChannel, OpenMode::Input);
        channels.openChannel("C:\\COPY.TXT", displayChannel, OpenMode::Output);
        while (!reader.endOfFile(templateChannel)) {
            std::string line = reader.readLine(templateChannel);
            channels.writeText(displayChannel, line);
            channels.endLine(displayChannel);
        }
        channels.closeChannel(templateChannel);
        channels.closeChannel(displayChannel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(copyLinesThroughFiles)->Arg(2 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace greldock::bench
