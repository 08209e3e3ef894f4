// Bytes per second of the field reader on drop files: one record as a run
// reads it (open included), and many records back to back (the byte path alone).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bench_support.h"
#include "textio/field_reader.h"

namespace greldock::bench {
namespace {

constexpr int channel = 2;

std::string exampleDropFile() {
    std::ifstream file(GRELDOCK_SOURCE_DIR "/example/bbs/tribbs.sys", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().empty())
        throw std::runtime_error("example/bbs/tribbs.sys is missing");
    return bytes.str();
}

// The 21 fields of a caller record, in the types the drop file has.
void readCallerRecord(ChannelTable& channels) {
    static constexpr char kinds[] = "tttittfttttftfftttttt";
    FieldReader reader(channels, channel);
    for (const char* kind = kinds; *kind != '\0'; ++kind) {
        switch (*kind) {
            case 'i':
                benchmark::DoNotOptimize(reader.readInt16());
                break;
            case 'f':
                benchmark::DoNotOptimize(reader.readFloat32());
                break;
            default:
                benchmark::DoNotOptimize(reader.readText());
                break;
        }
    }
}

void readDropFileRecords(benchmark::State& state) {
    auto records = static_cast<std::size_t>(state.range(0));
    std::string record = exampleDropFile();
    // A record must end in a line end so that the next begins on a line of its own.
    if (record.size() < 2 || record.compare(record.size() - 2, 2, "\r\n") != 0)
        record += "\r\n";
    std::string bytes;
    for (std::size_t i = 0; i < records; ++i) bytes += record;
    BenchDrive drive("TRIBBS.SYS", bytes);
    ChannelTable& channels = drive.channels;

    for (auto _ : state) {
        channels.openChannel("C:\\TRIBBS.SYS", channel, OpenMode::Input);
        for (std::size_t i = 0; i < records; ++i) readCallerRecord(channels);
        channels.closeChannel(channel);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(readDropFileRecords)->Arg(1)->Arg(1000);

}  // namespace
}  // namespace greldock::bench
