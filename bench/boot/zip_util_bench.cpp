// Throughput of the scripts' compression helpers, beside plain zlib on the same
// data so the result reads as a ratio.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "boot/data/zip_util.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Text-like data: compresses about as well as the game's JSON payloads.
Bytes Payload(size_t n) {
  // There are eight entries to match the mask of 7 below, and the longest, "player", leaves room
  // in its 8-byte row for the null that ends the copy loop.
  static const char kWords[][8] = {"player", "score", "level", "\"id\":", "{", "}", ",", "items"};
  Bytes out;
  out.reserve(n);
  std::uint32_t x = 7;
  while (out.size() < n) {
    // The fixed seed gives the same bytes on each run, so rates stay comparable. The word comes
    // from the high bits because the low bits of such a generator repeat quickly. The first step
    // from 7 gives 1025555898, whose top byte 61 masks to 5, and the digit is 7, so the data
    // starts with "}7".
    x = x * 1664525u + 1013904223u;
    for (const char* w = kWords[(x >> 24) & 7]; *w && out.size() < n; ++w) out.push_back(static_cast<std::uint8_t>(*w));
    // Checked again because the word may just have filled the last byte; the result has exactly n
    // bytes.
    if (out.size() < n) out.push_back(static_cast<std::uint8_t>('0' + ((x >> 8) % 10)));
  }
  return out;
}

Bytes Gzip(const Bytes& data, int level = 6) {
  z_stream zs{};
  // Adding 16 to MAX_WBITS (15) asks zlib for a gzip header and trailer instead of its own
  // wrapper.
  deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the level and wrapper, so it is taken after the init. With that much room
  // a single Z_FINISH call can write the whole stream.
  Bytes out(deflateBound(&zs, data.size()) + 64);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

void BM_DecompressGzip(benchmark::State& state) {
  const Bytes data = Payload(static_cast<size_t>(state.range(0)));
  const Bytes gz = Gzip(data);
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    auto out = ZipUtil::Decompress(gz);
    benchmark::DoNotOptimize(out.data());
    allocs += scope.Count();
  }
  // Throughput counts uncompressed bytes, as in the plain zlib benchmark, so the two rates divide
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

// The same stream inflated by zlib straight into a buffer of the known size.
void BM_PlainZlibInflate(benchmark::State& state) {
  const Bytes data = Payload(static_cast<size_t>(state.range(0)));
  const Bytes gz = Gzip(data);
  for (auto _ : state) {
    // Allocated and zero-filled inside the timed loop, so the baseline also pays for its output
    // buffer.
    Bytes out(data.size());
    z_stream zs{};
    inflateInit2(&zs, 16 + MAX_WBITS);
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_DecompressZip(benchmark::State& state) {
  const Bytes data = Payload(static_cast<size_t>(state.range(0)));
  const Bytes zip = *ZipUtil::Compress(data);
  for (auto _ : state) {
    auto out = ZipUtil::Decompress(zip);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Compress(benchmark::State& state) {
  const Bytes data = Payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto out = ZipUtil::Compress(data);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The same bytes deflated at the same level by zlib alone.
void BM_PlainZlibDeflate9(benchmark::State& state) {
  const Bytes data = Payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The timing covers stream set-up, the output buffer and teardown as well as the deflate
    // itself.
    auto out = Gzip(data, 9);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The sizes are 4 KiB, 256 KiB and 4 MiB. Keep them equal to the baseline's, or the rows no longer
// pair up.
BENCHMARK(BM_DecompressGzip)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_PlainZlibInflate)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_DecompressZip)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_Compress)->Arg(4 << 10)->Arg(256 << 10);
BENCHMARK(BM_PlainZlibDeflate9)->Arg(4 << 10)->Arg(256 << 10);

}  // namespace
