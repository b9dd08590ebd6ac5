#include <benchmark/benchmark.h>

#include "main_window/Protocol.h"

namespace {

void BM_SetFrequencyFrame(benchmark::State &state)
{
    qint64 kHz = 14200;
    for (auto _ : state) {
        benchmark::DoNotOptimize(protocol::setFrequencyFrame(kHz, QStringLiteral("BID")));
        kHz = kHz == 14200 ? 7150 : 14200;
    }
}
BENCHMARK(BM_SetFrequencyFrame);

void BM_DecodeReply(benchmark::State &state)
{
    const QString reply = QString::fromLatin1(QByteArray::fromHex("3F410015AAE0008400000D").toHex());
    for (auto _ : state)
        benchmark::DoNotOptimize(protocol::decodeReply(reply));
}
BENCHMARK(BM_DecodeReply);

// A 64 KiB burst of replies, as much as one read of the socket brings, arriving in chunks
// of the given size; the buffer keeps the newest of them, and one run frames and decodes
// those, as the assembly does 10 ms after the last chunk.
void BM_AssembleBurst(benchmark::State &state)
{
    const QByteArray reply = QByteArray::fromHex("3F410015AAE0008400000D");
    QByteArray burst;
    while (burst.size() + reply.size() <= 64 * 1024)
        burst += reply;
    const qsizetype chunk = state.range(0);

    for (auto _ : state) {
        protocol::ReplyBuffer buffer;
        for (qsizetype at = 0; at < burst.size(); at += chunk)
            buffer.append(burst.mid(at, chunk));
        const QList<QByteArray> frames = buffer.takeFrames();
        qint64 sum = 0;
        for (const QByteArray &frame : frames)
            sum += protocol::decodeReply(QString::fromLatin1(frame.toHex())).frequencyKHz;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * burst.size());
}
BENCHMARK(BM_AssembleBurst)->Arg(1)->Arg(64)->Arg(4096)->Arg(64 * 1024);

} // namespace

BENCHMARK_MAIN();
