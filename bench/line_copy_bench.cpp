// Bytes per second of the template copy: the line reader on a template of
// 80-byte lines, and the line writer into the display file.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "output/template_copy.h"

namespace greldock::bench {
namespace {

constexpr int templateChannel = 4;
constexpr int displayChannel = 5;

void copyLinesThroughFiles(benchmark::State& state) {
    auto size = static_cast<std::size_t>(state.range(0));
    BenchDrive drive("TEMPLATE.TXT", textOfLines(size, 80));
    ChannelTable& channels = drive.channels;

    for (auto _ : state) {
        channels.openChannel("C:\\TEMPLATE.TXT", templateChannel, OpenMode::Input);
        channels.openChannel("C:\\COPY.TXT", displayChannel, OpenMode::Output);
        copyTemplate(channels, templateChannel, displayChannel);
        channels.closeChannel(templateChannel);
        channels.closeChannel(displayChannel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
BENCHMARK(copyLinesThroughFiles)->Arg(2 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace greldock::bench
