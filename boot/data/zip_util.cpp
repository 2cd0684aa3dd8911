/*
 * Packs bytes into an in-memory zip archive with libzip, and unpacks zip archives with libzip or
 * gzip streams with zlib. Decompress looks at the first bytes to choose InflateGzip or UnzipAll;
 * both fill the shared buffer piece by piece and append each piece to the result under the output
 * cap. Compress writes into a memory source that it holds on to, so that it can read the finished
 * archive back. Decompression reports failures by throwing, while Compress logs them and returns
 * nullopt.
 */
#include "boot/data/zip_util.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <memory>

#include "boot/data/data_errors.h"
#include "boot/data/text_encoding.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/time/time.h"

namespace {

std::atomic<std::size_t> g_max_output{ZipUtil::kDefaultMaxOutputBytes};
[[maybe_unused]] const bool kResetRegistered =
    (engine::RegisterReset([] { g_max_output.store(ZipUtil::kDefaultMaxOutputBytes); }), true);

using Bytes = std::vector<std::uint8_t>;

// zip_discard frees the archive without writing changes, which suits one opened only for reading.
struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
// Sources are reference counted, so this gives up one hold and not necessarily the source itself.
struct SourceCloser {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// The engine's local wall time as an MS-DOS date and time (2-second steps, 1980 at the earliest).
std::pair<zip_uint16_t, zip_uint16_t> LocalDosTime() {
  using namespace std::chrono;
  const auto local = floor<seconds>(engine::Clock::Now());
  const auto day = floor<days>(local);
  year_month_day ymd{day};
  hh_mm_ss hms{local - day};
  if (int(ymd.year()) < 1980) return {0x21, 0};  // 1980-01-01 00:00:00
  // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0.
  const auto date = static_cast<zip_uint16_t>(((int(ymd.year()) - 1980) << 9) | (unsigned(ymd.month()) << 5) |
                                              unsigned(ymd.day()));
  // The hour starts at bit 11, the minute at bit 5, and seconds are halved: 13:45:31 gives (13 <<
  // 11) | (45 << 5) | 15 = 28079.
  const auto time = static_cast<zip_uint16_t>((hms.hours().count() << 11) | (hms.minutes().count() << 5) |
                                              (hms.seconds().count() / 2));
  return {time, date};
}

[[noreturn]] void ThrowOverCap(std::size_t cap) {
  throw boot::InvalidDataError("The decompressed data is larger than the limit of " + std::to_string(cap) +
                               " bytes.");
}

// Appends `n` bytes of `buf` to `out`, refusing to grow past the cap.
void AppendChecked(Bytes& out, const std::uint8_t* buf, std::size_t n, std::size_t cap) {
  // Compares with the room left instead of adding sizes, so nothing can wrap around. With a cap of
  // 100 and 90 bytes held, 10 more pass and 11 throw.
  if (n > cap - std::min(cap, out.size())) ThrowOverCap(cap);
  out.insert(out.end(), buf, buf + n);
}

// Deflate cannot shrink data by more than about 1032:1, so a size claimed by a
// header beyond that (or beyond the cap) is not worth reserving for. `compressed`
// is what is really there: a header's claimed compressed size is bounded by the input.
void ReserveClaimed(Bytes& out, std::uint64_t claimed, std::uint64_t compressed, std::size_t cap) {
  constexpr std::uint64_t kRatio = 1032;
  // The division guards the multiplication against overflow. 100 compressed bytes make at most
  // 103264 plausible, however large the claimed size is.
  const std::uint64_t plausible =
      compressed > (UINT64_MAX - 64) / kRatio ? UINT64_MAX : compressed * kRatio + 64;
  const std::uint64_t room = cap - std::min(cap, out.size());
  const std::uint64_t n = std::min({claimed, plausible, room});
  out.reserve(out.size() + static_cast<std::size_t>(n));
}

bool IsGzip(std::span<const std::uint8_t> b) {
  // The length test also lets InflateGzip read the last four bytes without a check of its own.
  return b.size() >= 4 && b[0] == 0x1F && b[1] == 0x8B && b[2] == 0x08 && b[3] == 0x00;
}

void InflateGzip(std::span<const std::uint8_t> in, Bytes& out, Bytes& buf, std::size_t cap) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw boot::InvalidDataError("The gzip decoder could not start.");
  // Calls inflateEnd on each way out from here, throws included.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
  // The trailer's size field (of the last member, modulo 2^32) as a hint.
  const std::size_t n = in.size();
  ReserveClaimed(out,
                 std::uint32_t{in[n - 4]} | (std::uint32_t{in[n - 3]} << 8) | (std::uint32_t{in[n - 2]} << 16) |
                     (std::uint32_t{in[n - 1]} << 24),
                 n, cap);
  const std::uint8_t* next = in.data();
  std::size_t left = in.size();
  for (;;) {
    if (zs.avail_in == 0 && left > 0) {
      // avail_in is a 32-bit count, so larger inputs are fed in several chunks.
      const std::size_t chunk = std::min<std::size_t>(left, UINT_MAX);
      zs.next_in = const_cast<Bytef*>(next);
      zs.avail_in = static_cast<uInt>(chunk);
      next += chunk;
      left -= chunk;
    }
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = buf.size() - zs.avail_out;
    // Z_BUF_ERROR only means that no progress was possible in this call; the loop then supplies
    // more input or finds the stream cut short.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
      throw boot::InvalidDataError("Found invalid data while decoding.");
    // Comes before the end test because the call that reports Z_STREAM_END can also deliver the
    // last bytes.
    AppendChecked(out, buf.data(), produced, cap);
    if (rc == Z_STREAM_END) {
      // Concatenated members are one stream; anything else after a member is ignored.
      const std::size_t rest = zs.avail_in + left;
      const std::uint8_t* at = zs.next_in;
      // The unread part of the chunk and the unfed rest lie next to each other in the input, so
      // two bytes can be read here even when avail_in is 1.
      if (rest >= 2 && at[0] == 0x1F && at[1] == 0x8B) {
        // The reset keeps next_in and avail_in, so decoding goes on at the next member's header.
        inflateReset(&zs);
        continue;
      }
      return;
    }
    // No output and no input left before the end marker: the stream is cut short.
    if (produced == 0 && zs.avail_in == 0 && left == 0)
      throw boot::InvalidDataError("The gzip stream ends before its end marker.");
  }
}

void UnzipAll(std::span<const std::uint8_t> in, Bytes& out, Bytes& buf, std::size_t cap) {
  if (in.empty()) throw boot::InvalidDataError("End of Central Directory record could not be found.");
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the bytes. They are not copied, so `in` must outlive the
  // archive.
  zip_source_t* src = zip_source_buffer_create(in.data(), in.size(), 0, &err);
  if (!src) {
    std::string msg = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw boot::InvalidDataError(msg);
  }
  zip_t* raw = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!raw) {
    // A failed open leaves the source with the caller, so it is freed here.
    zip_source_free(src);
    std::string msg = std::string("The data is not a zip archive: ") + zip_error_strerror(&err);
    zip_error_fini(&err);
    throw boot::InvalidDataError(msg);
  }
  zip_error_fini(&err);
  std::unique_ptr<zip_t, ArchiveCloser> za(raw);  // owns src from here
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Refuses an entry by its stated size before unpacking it. `out` already holds the earlier
    // entries: with a cap of 100 and 60 bytes held, a stated 50 exceeds the remaining 40.
    // AppendChecked still counts the real bytes, as the stated size may be wrong.
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > cap - std::min(cap, out.size()))
      ThrowOverCap(cap);
    if ((st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE))
      ReserveClaimed(out, st.size, std::min<std::uint64_t>(st.comp_size, in.size()), cap);
    // Declared inside the loop, so each entry is closed before the next one opens and before the
    // archive goes.
    std::unique_ptr<zip_file_t, EntryCloser> f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f) throw boot::InvalidDataError(std::string("A zip entry cannot be read: ") + zip_strerror(za.get()));
    for (;;) {
      const zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
      if (n < 0) throw boot::InvalidDataError(std::string("A zip entry is damaged: ") + zip_file_strerror(f.get()));
      if (n == 0) break;
      AppendChecked(out, buf.data(), static_cast<std::size_t>(n), cap);
    }
  }
}

}  // namespace

// Allocated once and reused. Its contents last only until the next read, so callers copy them out
// at once.
std::vector<std::uint8_t>& ZipUtil::TempBuff() {
  static std::vector<std::uint8_t> buff(BUFF_SIZE);
  return buff;
}

// Relaxed order is enough because the number guards no other data.
std::size_t ZipUtil::MaxOutputBytes() { return g_max_output.load(std::memory_order_relaxed); }
void ZipUtil::SetMaxOutputBytes(std::size_t bytes) { g_max_output.store(bytes, std::memory_order_relaxed); }

std::optional<std::vector<std::uint8_t>> ZipUtil::Compress(std::span<const std::uint8_t> binary) {
  try {
    zip_error_t err;
    zip_error_init(&err);
    std::unique_ptr<zip_source_t, SourceCloser> sink(zip_source_buffer_create(nullptr, 0, 0, &err));
    if (!sink) {
      std::string msg = zip_error_strerror(&err);
      zip_error_fini(&err);
      throw engine::IOError(msg);
    }
    zip_source_keep(sink.get());  // the archive releases its hold on close; we read it after
    zip_t* za = zip_open_from_source(sink.get(), ZIP_TRUNCATE, &err);
    if (!za) {
      zip_source_free(sink.get());  // the hold taken for the archive
      std::string msg = zip_error_strerror(&err);
      zip_error_fini(&err);
      throw engine::IOError(msg);
    }
    zip_error_fini(&err);
    // Copies the message before the discard, since zip_strerror's text belongs to the archive. It
    // always throws, so the code after a call to it can rely on success.
    auto fail = [&](const std::string& what) {
      std::string msg = what + ": " + zip_strerror(za);
      zip_discard(za);
      throw engine::IOError(msg);
    };
    // libzip keeps a pointer to `binary` and reads it only in zip_close, so the bytes must stay
    // valid until then.
    zip_source_t* entry = zip_source_buffer(za, binary.data(), binary.size(), 0);
    if (!entry) fail("The entry source cannot be made");
    const zip_int64_t idx = zip_file_add(za, "", entry, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      // Only a successful add passes the source to the archive.
      zip_source_free(entry);
      fail("The entry cannot be added");
    }
    const auto index = static_cast<zip_uint64_t>(idx);
    if (zip_set_file_compression(za, index, ZIP_CM_DEFLATE, 9) < 0) fail("Deflate cannot be chosen");
    const auto [dos_time, dos_date] = LocalDosTime();
    if (zip_file_set_dostime(za, index, dos_time, dos_date, 0) < 0) fail("The entry time cannot be set");
    // Compression and writing happen here. Success frees `za`, so it must not be used afterwards;
    // failure leaves it to `fail` to discard.
    if (zip_close(za) < 0) fail("The archive cannot be written");

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(sink.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
      throw engine::IOError("The written archive has no size.");
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
    // The sink is still alive because of the extra hold taken before the archive was opened.
    if (zip_source_open(sink.get()) < 0) throw engine::IOError("The written archive cannot be read.");
    const zip_int64_t n = zip_source_read(sink.get(), out.data(), out.size());
    zip_source_close(sink.get());
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) throw engine::IOError("The written archive is short.");
    return out;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return std::nullopt;
  }
}

std::vector<std::uint8_t> ZipUtil::Decompress(std::span<const std::uint8_t> binary) {
  // Read once, so one call works under one cap from start to end.
  const std::size_t cap = MaxOutputBytes();
  Bytes& buf = TempBuff();
  Bytes out;
  if (IsGzip(binary))
    InflateGzip(binary, out, buf, cap);
  else
    UnzipAll(binary, out, buf, cap);
  return out;
}

std::string ZipUtil::DecompressToString(std::span<const std::uint8_t> binary, std::string_view encoding) {
  // Looked up first, so an unknown name throws before any unpacking is done.
  auto enc = boot::text::FindEncoding(encoding);
  if (!enc) throw engine::ArgumentError("'" + std::string(encoding) + "' is not a supported encoding name.", "name");
  return boot::text::Decode(Decompress(binary), *enc);
}
