/*
 * Reads and writes asset bundles: a zip, or a folder with the same layout, holding a JSON index
 * and the asset files it lists. Opening parses the index and checks each listed path and claimed
 * size, but leaves the asset contents unread. LoadAsset then finds the entry, reads its bytes,
 * decodes them by the type named in the index and remembers the object in the entry, so a later
 * load gives the same one while it lives. The writer and the content hash share one record layout,
 * so a bundle's content can be checked against the hash in its index. Unload drops the entries and
 * the source, after which loads give null.
 */
#include "platform/engine/bundles/asset_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/app/resources.h"
#include "platform/engine/base/type_info.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/asset_references.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/serialization.h"

namespace engine {

namespace fs = std::filesystem;

namespace {


std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values, which bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Cuts at the first dot, not the last: "ui/icons/ok.big.png" gives "ok".
std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// A null `wanted` accepts any live object; an object without a registered type fails any specific
// request.
bool IsOfType(const Object* o, const TypeInfo* wanted) {
  if (!o) return false;
  if (!wanted) return true;
  const TypeInfo* t = o->GetTypeInfo();
  return t && t->IsAssignableTo(wanted);
}

struct Index {
  std::string name;
  Hash128 hash;
  std::vector<std::pair<std::string, std::string>> assets;  // path, type
};

// Reads the index in one pass, without building a JSON tree (the index of a bundle
// of many small assets is a large share of opening it).
class IndexReader : public nlohmann::json_sax<Json> {
 public:
  explicit IndexReader(Index& idx) : idx_(idx) {}

  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t v) override { return Integer(v); }
  bool number_unsigned(number_unsigned_t v) override {
    // Clamped so that a huge unsigned number cannot wrap round to a negative or small one and pass
    // for another version.
    return Integer(v > static_cast<number_unsigned_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return Scalar(); }
  bool string(string_t& v) override {
    // Depth 1 is the index object itself. A string there is kept only for "name" and "hash"; for
    // another member it goes through Scalar, so "format": "1" clears the version instead of
    // setting it.
    if (depth_ == 1) {
      if (key_ == "name") name_ = std::move(v);
      else if (key_ == "hash") hash_ = std::move(v);
      else return Scalar();
      return true;
    }
    // Directly inside the asset list only objects are accepted, so a bare string ends the parse.
    if (depth_ == 2 && in_assets_) return Fail("bundle index has a malformed asset record");
    if (depth_ == 3 && in_assets_) {
      if (key_ == "path") path_ = std::move(v);
      else if (key_ == "type") type_ = std::move(v);
    }
    return true;
  }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override {
    // Depth 3 inside the list means a record is closing. Both members must have been seen; unknown
    // extra members are ignored.
    if (depth_ == 3 && in_assets_) {
      if (!path_ || !type_) return Fail("bundle index has a malformed asset record");
      idx_.assets.emplace_back(std::move(*path_), std::move(*type_));
    }
    return Close();
  }
  bool end_array() override {
    // Must be checked before Close(), which clears in_assets_ when the list ends.
    if (depth_ == 2 && in_assets_) assets_done_ = true;
    return Close();
  }
  bool key(string_t& k) override {
    // Keys of nested objects that are of no interest are not stored, so they cannot be mistaken
    // for members of the index or of a record.
    if (depth_ == 1 || (depth_ == 3 && in_assets_)) key_ = std::move(k);
    if (depth_ == 1 && key_ == "assets") in_assets_ = false;
    // A repeated key drops the earlier value, so the last one counts.
    if (depth_ == 3 && in_assets_) {
      if (key_ == "path") path_.reset();
      else if (key_ == "type") type_.reset();
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // The first error is kept; a later one would hide the real cause.
    if (error_.empty()) error_ = "bundle index is not a JSON object";
    return false;
  }

  std::string error_;
  bool object_ = false, assets_done_ = false;
  std::optional<int64_t> format_;
  std::optional<std::string> name_, hash_;

 private:
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  // Handles a value of a type that is not wanted where it stands. At depth 1 it clears what an
  // earlier duplicate of the member had set, so ParseIndex then reports the member as missing;
  // inside a record, a "path" or "type" that is not a string fails at once.
  bool Scalar() {
    if (depth_ == 0) return Fail("bundle index is not a JSON object");
    if (depth_ == 1) {
      if (key_ == "format") format_.reset();
      else if (key_ == "name") name_.reset();
      else if (key_ == "hash") hash_.reset();
      else if (key_ == "assets") assets_done_ = false;
    }
    if (depth_ == 2 && in_assets_) return Fail("bundle index has a malformed asset record");
    if (depth_ == 3 && in_assets_) {
      if (key_ == "path" || key_ == "type") return Fail("bundle index has a malformed asset record");
    }
    return true;
  }
  bool Integer(int64_t v) {
    if (depth_ == 1 && key_ == "format") {
      format_ = v;
      return true;
    }
    return Scalar();
  }
  // Called for each opening brace or bracket while depth_ still has the parent's level, so the
  // first branches judge the new container as a value of its parent. Only then does the depth grow
  // and get checked.
  bool Open(bool array) {
    if (depth_ == 1) {  // a member's value
      if (key_ == "assets") {
        if (!array) return Fail("bundle index has no asset list");
        in_assets_ = true;
        assets_done_ = false;
        // With a repeated "assets" member, the records of the last list replace those read before.
        idx_.assets.clear();
      } else {
        // An object or array given for "name", "hash" or "format" counts as a wrong type and
        // clears the member. At depth 1 Scalar cannot fail, so its result is not needed.
        Scalar();
      }
    } else if (depth_ == 2 && in_assets_) {  // an asset record
      if (array) return Fail("bundle index has a malformed asset record");
      // Each record starts empty, so one that lacks a member cannot inherit it from the record
      // before.
      path_.reset();
      type_.reset();
      key_.clear();
    } else if (depth_ == 3 && in_assets_ && (key_ == "path" || key_ == "type")) {
      return Fail("bundle index has a malformed asset record");
    }
    // Bounds the nesting of unknown members too, as they pass through here like the rest.
    if (++depth_ > serial::kMaxJsonDepth) return Fail("bundle index is nested too deep");
    if (depth_ == 1) {
      if (array) return Fail("bundle index is not a JSON object");
      object_ = true;
    }
    return true;
  }
  bool Close() {
    // Records close at depth 3, so a close at depth 2 with in_assets_ set is the end of the list
    // itself.
    if (depth_ == 2 && in_assets_) in_assets_ = false, key_.clear();
    --depth_;
    return true;
  }

  Index& idx_;
  // The number of open containers: 0 before the root, 1 in the index object, 2 in the asset list
  // (when in_assets_ is set), 3 in a record.
  int depth_ = 0;
  bool in_assets_ = false;
  std::string key_;
  std::optional<std::string> path_, type_;
};

// Looks at ASCII letters only; bytes of other characters pass.
bool HasUpper(std::string_view s) {
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Duplicate paths are refused where the entries are stored.
Index ParseIndex(std::string_view text, uint64_t input_size) {
  Index idx;
  IndexReader reader(idx);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &reader);
  // The parse can succeed without a usable root, so object_ is checked as well as the result.
  if (!ok || !reader.object_) throw BundleFormatError(reader.error_.empty() ? "bundle index is not a JSON object" : reader.error_);
  if (!reader.format_) throw BundleFormatError("bundle index has no format version");
  if (*reader.format_ != bundle_format::kVersion) {
    throw BundleFormatError("unknown bundle format version " + std::to_string(*reader.format_));
  }
  if (!reader.name_) throw BundleFormatError("bundle index has no name");
  if (!reader.hash_) throw BundleFormatError("bundle index has no hash");
  if (!reader.assets_done_) throw BundleFormatError("bundle index has no asset list");
  auto h = Hash128::Parse(*reader.hash_);
  if (!h) throw BundleFormatError("bundle index hash is not 32 hex digits");
  // Each asset needs at least one byte of input, so a longer list cannot be genuine. Checked
  // before the caller sizes its tables by the list.
  if (idx.assets.size() > input_size) throw BundleFormatError("bundle index lists more assets than the input can hold");
  idx.name = std::move(*reader.name_);
  idx.hash = *h;
  for (const auto& [path, type] : idx.assets) {
    // Lookups turn the requested path to lower case, so an entry with a capital letter could never
    // be found.
    if (path.empty() || HasUpper(path)) throw BundleFormatError("bundle asset path is empty or not lower case: " + path);
    // A folder bundle joins this path to its root to open the file, so it must not climb out of
    // it.
    if (!bundle_format::IsSafeRelativePath(path)) throw BundleFormatError("bundle asset path leaves the bundle: " + path);
  }
  return idx;
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// The caps in force for the whole process; a fresh value holds the defaults.
struct Limits {
  uint64_t entry = AssetBundle::kDefaultMaxEntryBytes;
  uint64_t bundle = AssetBundle::kDefaultMaxBundleBytes;
};
Limits& TheLimits() {
  static Limits limits;
  // Runs once, on first use, and registers a callback that puts the default limits back.
  static const int reset_id = RegisterReset([] { limits = Limits(); });
  (void)reset_id;
  return limits;
}

// An entry's claimed size, checked before anything is inflated: under the entry cap,
// and no more than its compressed bytes can give (deflate's own bound is about 1032:1).
constexpr uint64_t kMaxRatio = 1100;
// `total` is the caller's running sum over the entries of one bundle and grows with each call.
// Throws at the first limit passed.
void CheckClaimedSize(const std::string& name, uint64_t size, uint64_t compressed, uint64_t& total) {
  const Limits& l = TheLimits();
  if (size > l.entry) {
    throw BundleFormatError("bundle entry " + name + " claims " + std::to_string(size) + " bytes, over the limit of " +
                            std::to_string(l.entry));
  }
  // The fixed 4096 leaves room for tiny entries: 10 compressed bytes may claim up to 10 * 1100 +
  // 4096 = 15096 bytes.
  if (size > compressed * kMaxRatio + 4096) {
    throw BundleFormatError("bundle entry " + name + " claims more bytes than its compressed data can hold");
  }
  if ((total += size) > l.bundle) {
    throw BundleFormatError("bundle content is over the limit of " + std::to_string(l.bundle) + " bytes");
  }
}

// Reads an entry of `size` bytes (its claimed size): `into(done)` gives where the next
// bytes go and how many fit, `got(where, n)` takes them. The entry must end exactly
// there (libzip checks its CRC at the end), so no entry inflates past its claim.
template <class Into, class Got>
void InflateEntry(zip_t* z, zip_uint64_t index, uint64_t size, std::string_view name, Into&& into, Got&& got) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) throw BundleFormatError("bundle entry cannot be opened: " + std::string(name));
  // Closes the entry on each way out, the throws below and those of the callbacks included.
  struct Close {
    zip_file_t* f;
    ~Close() { zip_fclose(f); }
  } close{f};
  uint64_t done = 0;
  while (done < size) {
    auto [dst, want] = into(done);
    zip_int64_t n = zip_fread(f, dst, want);
    // Zero means the data ended before the claimed size, a negative number a read or decompression
    // error; both leave the entry unusable.
    if (n <= 0) throw BundleFormatError("bundle entry truncated or corrupt: " + std::string(name));
    got(dst, static_cast<uint64_t>(n));
    done += static_cast<uint64_t>(n);
  }
  uint8_t extra;
  // One byte more is asked for, and nothing may come. A result of 1 means the entry is longer than
  // its claim, a negative one that libzip found an error at the end. An empty entry skips the loop
  // and is checked by this read alone.
  if (zip_fread(f, &extra, 1) != 0) throw BundleFormatError("bundle entry truncated or corrupt: " + std::string(name));
}

// The whole entry into `out` (sized to its claim), in one read where libzip allows.
void InflateInto(zip_t* z, zip_uint64_t index, uint64_t size, std::string_view name, char* out) {
  // `out` must have room for `size` bytes. The consumer does nothing, as the bytes are already in
  // place.
  InflateEntry(
      z, index, size, name, [&](uint64_t done) { return std::pair<void*, zip_uint64_t>(out + done, size - done); },
      [](void*, uint64_t) {});
}

// A whole file in one read call (the size taken from the open file).
std::unique_ptr<uint8_t[]> ReadWholeFile(const fs::path& p, size_t& size, uint64_t limit) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw BundleFormatError("cannot read " + p.string());
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  struct stat st {};
  // Type and size come from the open descriptor, not the path, so they describe the very file that
  // is read. Directories, pipes and devices are refused, as their reported size does not tell how
  // much can be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw BundleFormatError("cannot read " + p.string());
  if (static_cast<uint64_t>(st.st_size) > limit) {
    throw BundleFormatError(p.string() + " is " + std::to_string(st.st_size) + " bytes, over the limit of " +
                            std::to_string(limit));
  }
  size = static_cast<size_t>(st.st_size);
  // Left uninitialised on purpose: the loop below fills all `size` bytes or throws. An empty file
  // still gets a valid one-byte block.
  std::unique_ptr<uint8_t[]> out(new uint8_t[size ? size : 1]);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out.get() + done, size - done);
    // A signal can interrupt the read before any byte arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the file became shorter after its size was taken.
    if (n <= 0) throw BundleFormatError("cannot read " + p.string());
    done += static_cast<size_t>(n);
  }
  return out;
}

std::string ReadFileText(const fs::path& p, uint64_t limit) {
  size_t size = 0;
  auto bytes = ReadWholeFile(p, size, limit);
  return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

// Built byte by byte, so the address needs no alignment and the host's byte order does not matter.
// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
// overflow an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// An entry of a zip's central directory, as needed to read it.
struct CdEntry {
  // Points into the zip's own bytes, so it is valid only as long as they are.
  std::string_view name;
  uint64_t data;  // offset of its data
  uint64_t compressed, size;
  uint16_t method;
  bool encrypted;
};

// The entries of a zip held in memory, in the order of its central directory (the order
// libzip indexes them in); empty when the layout is not the plain one (zip64, damage):
// readers then ask libzip.
std::vector<CdEntry> CentralDirectory(const uint8_t* zip, size_t size, uint64_t entries) {
  std::vector<CdEntry> out;
  // The record that ends a zip is 22 bytes long without its comment; anything shorter holds no
  // zip.
  if (size < 22) return out;
  size_t eocd = size - 22;
  // The closing comment can be up to 65535 bytes, so the record is searched for backwards from the
  // end over at most that distance. For a 100000 byte zip the search runs from offset 99978 down
  // to 34443.
  const size_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
  while (Le32(zip + eocd) != 0x06054b50) {
    if (eocd == lowest) return out;
    --eocd;
  }
  const uint64_t count = Le16(zip + eocd + 10), cd_size = Le32(zip + eocd + 12), cd_at = Le32(zip + eocd + 16);
  // The count must agree with libzip's, because positions in this list are used as libzip entry
  // indexes.
  if (count != entries || cd_at + cd_size > eocd) return out;
  out.reserve(count);
  size_t at = cd_at;
  for (uint64_t i = 0; i < count; ++i) {
    // Each record has 46 fixed bytes before its name. Damage anywhere returns an empty list and
    // not a partial one, so a reader finds either all the entries or none.
    if (at + 46 > cd_at + cd_size || Le32(zip + at) != 0x02014b50) return {};
    const size_t name_len = Le16(zip + at + 28);
    if (at + 46 + name_len > cd_at + cd_size) return {};
    CdEntry e;
    e.name = std::string_view(reinterpret_cast<const char*>(zip + at + 46), name_len);
    e.method = Le16(zip + at + 10);
    e.encrypted = (Le16(zip + at + 8) & 1) != 0;
    e.compressed = Le32(zip + at + 20);
    e.size = Le32(zip + at + 24);
    const uint64_t local = Le32(zip + at + 42);
    if (e.compressed == 0xffffffffu || e.size == 0xffffffffu || local == 0xffffffffu) return {};  // zip64
    // The extra field and the comment follow the name and are skipped to reach the next record.
    at += 46 + name_len + Le16(zip + at + 30) + Le16(zip + at + 32);
    if (local + 30 > size || Le32(zip + local) != 0x04034b50) return {};
    // The local header has its own name and extra lengths, and the extra one may differ from the
    // central record's, so the data offset must be taken from here.
    e.data = local + 30 + Le16(zip + local + 26) + Le16(zip + local + 28);
    // Guarantees that the compressed bytes lie inside the buffer, which the direct copies of
    // stored entries rely on.
    if (e.data + e.compressed > size) return {};
    out.push_back(e);
  }
  return out;
}

}  // namespace

// Where a bundle's bytes live: a zip over bytes it owns, or a folder of files.
struct AssetBundle::Source {
  // libzip reads from this block without copying it, and the names in `directory` point into it,
  // so it must live as long as both.
  std::unique_ptr<uint8_t[]> owned;
  size_t size = 0;
  zip_t* zip = nullptr;
  std::vector<CdEntry> directory;  // by entry index (empty: ask libzip)
  fs::path folder;
  ~Source() {
    // The destructor's body runs before the members are freed, so the archive is let go while its
    // bytes still exist.
    if (zip) zip_discard(zip);
  }
};

uint64_t AssetBundle::maxEntryBytes() { return TheLimits().entry; }
// The limits apply process-wide when a bundle is opened; a folder bundle checks this one again
// each time it reads a file.
void AssetBundle::SetMaxEntryBytes(uint64_t bytes) { TheLimits().entry = bytes; }
uint64_t AssetBundle::maxBundleBytes() { return TheLimits().bundle; }
void AssetBundle::SetMaxBundleBytes(uint64_t bytes) { TheLimits().bundle = bytes; }

// One asset's share of the content hash before its bytes; called in ascending byte order of path.
static void HashAssetHeader(Hash128Builder& b, const std::string& path, const std::string& type, uint64_t size) {
  // A zero byte ends each text, so that path "ab" with type "c" hashes differently from "a" with
  // "bc". The size does the same for the content that follows.
  static const uint8_t zero = 0;
  b.Append(path);
  b.Append(std::span<const uint8_t>(&zero, 1));
  b.Append(type);
  b.Append(std::span<const uint8_t>(&zero, 1));
  b.AppendU64(size);
}
static void HashAsset(Hash128Builder& b, const std::string& path, const std::string& type, std::span<const uint8_t> bytes) {
  HashAssetHeader(b, path, type, bytes.size());
  b.Append(bytes);
}

// Data that deflate cannot shrink (compressed images and sounds, random bytes) is
// stored: judged by the byte entropy of its first 64 KiB.
static bool LooksCompressed(const uint8_t* data, size_t size) {
  // Too few bytes give no reliable entropy, and little is lost by trying to deflate them.
  if (size < 4096) return false;
  const size_t n = std::min<size_t>(size, 64 * 1024);
  uint32_t counts[256] = {};
  for (size_t i = 0; i < n; ++i) ++counts[data[i]];
  double bits = 0;
  for (uint32_t c : counts) {
    if (!c) continue;
    const double p = static_cast<double>(c) / static_cast<double>(n);
    // Sums the entropy in bits per byte. Two byte values in equal shares give 1.0; all 256 in
    // equal shares give the maximum of 8.0, and only data very near that counts as compressed.
    bits -= p * std::log2(p);
  }
  return bits > 7.9;
}

// Accepts "ui/ok.png"; refuses "/ui", "ui//ok.png", "./ui" and "../ui".
bool bundle_format::IsSafeRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes the end itself, so that a trailing slash yields one more, empty part: "ui/"
  // is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

Hash128 bundle_format::ContentHash(const std::vector<BundleAssetEntry>& assets) {
  std::vector<const BundleAssetEntry*> sorted;
  sorted.reserve(assets.size());
  for (const auto& a : assets) sorted.push_back(&a);
  // Sorted by path, so the order in which the assets were given does not change the hash, and it
  // matches the map order used by ComputeContentHash.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->path < b->path; });
  Hash128Builder b;
  for (const auto* a : sorted) HashAsset(b, a->path, a->type, a->bytes);
  return b.Finish();
}

std::vector<uint8_t> bundle_format::Write(const std::string& name, std::vector<BundleAssetEntry> assets) {
  std::set<std::string> seen;
  nlohmann::json list = nlohmann::json::array();
  for (auto& a : assets) {
    // Lowered before the duplicate check and the hash, so "A.png" and "a.png" collide here and the
    // hash covers the paths as they are stored.
    a.path = Lower(a.path);
    if (a.path.empty() || !seen.insert(a.path).second) throw BundleFormatError("empty or duplicate asset path: " + a.path);
    if (!IsSafeRelativePath(a.path)) throw BundleFormatError("asset path leaves the bundle: " + a.path);
    list.push_back({{"path", a.path}, {"type", a.type}});
  }
  // The hash covers the assets' paths, types and bytes, but not the bundle's name.
  nlohmann::json index = {{"format", kVersion}, {"name", name}, {"hash", ContentHash(assets).ToString()}, {"assets", list}};
  std::string index_text = index.dump();

  zip_error_t err;
  zip_error_init(&err);
  // Starts from an empty memory buffer, which libzip fills with the archive on closing.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
  if (!z) {
    if (src) zip_source_free(src);
    throw BundleFormatError("cannot create a zip in memory");
  }
  // Closing the archive gives up its own reference to the source; this extra one keeps the buffer
  // alive so the result can be read from it.
  zip_source_keep(src);
  auto add = [&](const std::string& entry, const void* data, size_t size) {
    // libzip does not copy the data and reads it only in zip_close, so index_text and the assets
    // must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(z, data, size, 0);
    zip_int64_t at = s ? zip_file_add(z, entry.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
      // A source belongs to the archive only once the entry has been added; until then it must be
      // freed here.
      if (s) zip_source_free(s);
      throw BundleFormatError("cannot add zip entry " + entry);
    }
    if (LooksCompressed(static_cast<const uint8_t*>(data), size)) {
      zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
    }
  };
  // The index goes first and the assets follow in its order; OpenZip uses that order to find the
  // entries without a search by name.
  add(kIndexEntry, index_text.data(), index_text.size());
  for (const auto& a : assets) add(std::string(kAssetPrefix) + a.path, a.bytes.data(), a.bytes.size());
  // The entries are compressed and written here, so most failures show up only now. A failed close
  // leaves the archive open, hence the discard.
  if (zip_close(z) != 0) {
    zip_discard(z);
    zip_source_free(src);
    throw BundleFormatError("cannot write the zip");
  }
  std::vector<uint8_t> out;
  if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    out.resize(static_cast<size_t>(std::max<zip_int64_t>(size, 0)));
    if (!out.empty()) zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
  }
  zip_source_free(src);
  return out;
}

// ---- AssetBundle ----

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes) {
  // Works on a private copy, so the caller's bytes need not outlive the call.
  std::unique_ptr<uint8_t[]> owned(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
  if (!bytes.empty()) std::memcpy(owned.get(), bytes.data(), bytes.size());
  return OpenZip(std::move(owned), bytes.size());
}

// Opens the zip and checks the index and every claimed size; nothing is inflated but the index.
std::shared_ptr<AssetBundle> AssetBundle::OpenZip(std::unique_ptr<uint8_t[]> owned, size_t size) {
  auto source = std::make_shared<Source>();
  // Moved into the source before libzip sees it, since the archive goes on reading from this
  // address.
  source->owned = std::move(owned);
  source->size = size;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(source->owned.get(), size, 0, &err);
  if (!src) throw BundleFormatError("cannot open bundle bytes");
  source->zip = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (!source->zip) {
    // The archive takes over the buffer source only when opening succeeds.
    zip_source_free(src);
    throw BundleFormatError("bundle is not a readable zip");
  }
  zip_t* z = source->zip;
  uint64_t total = 0;
  zip_stat_t st;
  zip_stat_init(&st);
  zip_int64_t index_at = zip_name_locate(z, bundle_format::kIndexEntry, 0);
  if (index_at < 0 || zip_stat_index(z, static_cast<zip_uint64_t>(index_at), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
    throw BundleFormatError(std::string("bundle entry missing: ") + bundle_format::kIndexEntry);
  }
  // Comes before the string is allocated, so a false claim cannot ask for a huge block. The index
  // also counts towards the bundle's total.
  CheckClaimedSize(bundle_format::kIndexEntry, st.size, st.comp_size, total);
  std::string index_text(static_cast<size_t>(st.size), '\0');
  InflateInto(z, static_cast<zip_uint64_t>(index_at), st.size, bundle_format::kIndexEntry, index_text.data());
  Index idx = ParseIndex(index_text, size);
  const auto entries = static_cast<uint64_t>(zip_get_num_entries(z, 0));
  // The one more is the index entry itself.
  if (entries < idx.assets.size() + 1) throw BundleFormatError("bundle lists assets it does not hold");
  source->directory = CentralDirectory(source->owned.get(), size, entries);
  const auto& cd = source->directory;
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
  bundle->name_ = std::move(idx.name);
  bundle->hash_ = idx.hash;
  bundle->order_.reserve(idx.assets.size());
  std::string entry = bundle_format::kAssetPrefix;
  const size_t prefix = entry.size();
  size_t next = 0;  // the packer writes the assets in index order: tried first
  for (auto& [path, type] : idx.assets) {
    entry.resize(prefix);
    entry += path;
    uint64_t at, claimed, compressed;
    bool stored;
    // The index entry may stand anywhere in the directory; it is stepped over when the cursor
    // meets it.
    if (next < cd.size() && cd[next].name == bundle_format::kIndexEntry) ++next;
    // The usual case: the next directory entry is the expected asset, so its position serves as
    // the libzip index and no lookup is needed. Encrypted entries take the other way.
    if (next < cd.size() && cd[next].name == entry && !cd[next].encrypted) {
      at = next++;
      claimed = cd[at].size;
      compressed = cd[at].compressed;
      // A stored entry is copied without inflating, which is right only when both sizes agree.
      stored = cd[at].method == ZIP_CM_STORE && compressed == claimed;
    } else {
      // Reached when the order differs or the directory could not be read. With an empty directory
      // `stored` stays false, so the entry is read through libzip.
      zip_int64_t found = zip_name_locate(z, entry.c_str(), 0);
      if (found < 0 || zip_stat_index(z, static_cast<zip_uint64_t>(found), 0, &st) != 0 ||
          !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
        throw BundleFormatError("bundle entry missing: " + entry);
      }
      at = static_cast<uint64_t>(found);
      claimed = st.size;
      compressed = st.comp_size;
      // A stored entry whose data lies whole inside the bytes is copied straight out of them.
      stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE && compressed == claimed &&
               at < cd.size() && !cd[at].encrypted && cd[at].method == ZIP_CM_STORE && cd[at].size == claimed;
      // Ends the ordered walk: once the order has failed, the remaining assets are looked up by
      // name.
      next = cd.size();
    }
    CheckClaimedSize(entry, claimed, compressed, total);
    // Copied before `path` is moved into the map, so the duplicate error can still name it.
    bundle->order_.push_back(path);
    if (!bundle->entries_.emplace(std::move(path), Entry{std::move(type), claimed, at, stored, {}}).second) {
      throw BundleFormatError("bundle lists the asset twice: " + bundle->order_.back());
    }
  }
  bundle->source_ = std::move(source);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    auto source = std::make_shared<Source>();
    source->folder = fs::path(path);
    const fs::path& root = source->folder;
    std::string index_text = ReadFileText(root / bundle_format::kIndexEntry, maxEntryBytes());
    // Stands in for the input size of a zip in ParseIndex. Each file counts one byte more than its
    // size, so that empty files count too: three empty files allow three assets.
    uint64_t budget = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_regular_file(ec)) budget += it->file_size(ec) + 1;
    }
    Index idx = ParseIndex(index_text, budget);
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->name_ = std::move(idx.name);
    bundle->hash_ = idx.hash;
    uint64_t total = 0;
    for (auto& [p, type] : idx.assets) {
      fs::path file = root / bundle_format::kAssetPrefix / p;  // p is a safe relative path (ParseIndex)
      std::error_code fe;
      uint64_t size = fs::file_size(file, fe);
      if (fe) throw BundleFormatError("cannot read " + file.string());
      // Files in a folder are not compressed, so the size is passed for both and only the caps can
      // refuse it.
      CheckClaimedSize(p, size, size, total);
      bundle->order_.push_back(p);
      // The entry index and the stored flag have no meaning for a folder; ReadBytes takes the
      // folder path before looking at them.
      if (!bundle->entries_.emplace(std::move(p), Entry{std::move(type), size, 0, false, {}}).second) {
        throw BundleFormatError("bundle lists the asset twice: " + bundle->order_.back());
      }
    }
    bundle->source_ = std::move(source);
    return bundle;
  }
  size_t size = 0;
  // No cap applies to the archive file as a whole; OpenZip limits the sizes its entries claim.
  auto bytes = ReadWholeFile(path, size, std::numeric_limits<uint64_t>::max());
  return OpenZip(std::move(bytes), size);
}

// For callers that treat an unreadable bundle as an ordinary result: gives null, with the reason
// in `error` if one is wanted.
std::shared_ptr<AssetBundle> AssetBundle::TryLoadFromFile(const std::string& path, std::string* error) {
  try {
    return LoadFromFile(path);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

// The lower-case paths in index order. Unload does not clear this list.
std::vector<std::string> AssetBundle::GetAllAssetNames() const { return order_; }

std::string AssetBundle::ReadBytes(const std::string& path, const Entry& e) const {
  // Unload releases the source, so a read after it fails here instead of following a null pointer.
  if (!source_) throw BundleFormatError("the bundle " + name_ + " is unloaded");
  if (!source_->zip) {
    // The file is read as it is now; its size may differ from the one seen on opening, so the cap
    // is applied again.
    std::string bytes = ReadFileText(source_->folder / bundle_format::kAssetPrefix / path, maxEntryBytes());
    return bytes;
  }
  if (e.stored) {
    // Its bytes are those in the zip: one copy, nothing to inflate (and no CRC to compute:
    // a downloaded bundle's content was checked against its hash; a shipped one is trusted).
    return std::string(reinterpret_cast<const char*>(source_->owned.get() + source_->directory[e.index].data),
                       static_cast<size_t>(e.size));
  }
  std::string out(static_cast<size_t>(e.size), '\0');
  InflateInto(source_->zip, e.index, e.size, path, out.data());
  return out;
}

std::map<std::string, AssetBundle::Entry, std::less<>>::iterator AssetBundle::FindEntry(const std::string& path) {
  // The keys are lower case, so the request must be too; the lowered copy is made only when there
  // is a capital letter.
  return HasUpper(path) ? entries_.find(Lower(path)) : entries_.find(path);
}

std::string AssetBundle::ReadAssetBytes(const std::string& path) const {
  auto it = FindEntry(path);
  if (it == entries_.end()) throw BundleFormatError("bundle " + name_ + " holds no asset " + path);
  return ReadBytes(it->first, it->second);
}

// Repeats the steps of bundle_format::ContentHash over the stored entries, so the result can be
// compared with the hash from the index. It is kept after the first call. That call must come
// before Unload, which empties the entries.
Hash128 AssetBundle::ComputeContentHash() const {
  if (!computed_) {
    Hash128Builder b;
    std::vector<uint8_t> chunk;
    for (const auto& [p, e] : entries_) {  // map order is byte order of path
      if (!source_ || !source_->zip) {
        std::string bytes = ReadBytes(p, e);
        HashAsset(b, p, e.type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        continue;
      }
      // Streamed through the hash in pieces: a bundle is checked without holding its content.
      HashAssetHeader(b, p, e.type, e.size);
      if (e.stored) {
        b.Append(std::span<const uint8_t>(source_->owned.get() + source_->directory[e.index].data, static_cast<size_t>(e.size)));
        continue;
      }
      // At most 256 KiB are held at a time: an entry of 600 KiB passes in pieces of up to 256, 256
      // and 88 KiB, and the buffer is used again for the next one.
      chunk.resize(static_cast<size_t>(std::min<uint64_t>(e.size, 256 * 1024)));
      const uint64_t size = e.size;  // a structured binding cannot be captured by clang 14
      InflateEntry(
          source_->zip, e.index, size, bundle_format::kAssetPrefix + p,
          [&](uint64_t done) {
            return std::pair<void*, zip_uint64_t>(chunk.data(), std::min<uint64_t>(chunk.size(), size - done));
          },
          [&](void* at, uint64_t n) {
            b.Append(std::span<const uint8_t>(static_cast<const uint8_t*>(at), static_cast<size_t>(n)));
          });
    }
    computed_ = b.Finish();
  }
  return *computed_;
}

bool AssetBundle::Contains(const std::string& path) const {
  return !unloaded_ && FindEntry(path) != entries_.end();
}

// Makes the object for an entry from the type name in the index; a type not named below is read as
// a data asset. The caller has already checked that no live object exists for the entry.
Ref<Object> AssetBundle::Decode(const std::string& path, Entry& e) {
  std::string text = ReadBytes(path, e);
  Object* made = nullptr;
  if (e.type == "TextAsset") {
    auto t = std::make_unique<TextAsset>(Stem(path), std::move(text));
    // The raw pointer is taken first, because AdoptAsset receives the ownership.
    made = t.get();
    AdoptAsset(std::move(t));
  } else if (e.type == "AssetBundleManifest") {
    made = AssetBundleManifest::FromJson(text);
  } else {
    Json data = serial::ParseJson(text);
    if (e.type == "ObjectTemplate") {
      // JSON that is not an object makes nothing and ends in a null result, not an error.
      if (data.is_object()) made = ObjectTemplate::Create(std::move(data), Stem(path));
    } else if (data.is_object()) {
      ReadContext ctx;
      ctx.where = "Loading the data asset '" + path + "' of bundle " + name_;
      made = DataAsset::FromJson(data, ctx);
      if (made) made->SetName(Stem(path));
    }
  }
  // A failed decode is not remembered, so the next load tries again.
  if (!made) return nullptr;
  AssetReferences::Remember(made, path);
  // Recorded twice for two uses: made_ lets Unload destroy the objects, while e.loaded answers
  // later loads.
  made_.push_back(Ref<Object>(made));
  e.loaded = Ref<Object>(made);
  return e.loaded;
}

Ref<Object> AssetBundle::LoadAsset(const std::string& path, const TypeInfo* type) {
  if (unloaded_) return nullptr;
  auto it = FindEntry(path);
  if (it == entries_.end()) return nullptr;
  // A remembered object that has since been destroyed reads as null, so the asset is decoded
  // afresh.
  Ref<Object> r = it->second.loaded ? it->second.loaded : Decode(it->first, it->second);
  // A type mismatch gives null, but the decoded object stays remembered for a request with a
  // fitting type.
  return IsOfType(r.Get(), type) ? r : Ref<Object>();
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& path, const TypeInfo* type) {
  // The request gets a shared pointer to the bundle, so this object must itself be owned by a
  // shared_ptr, as the load functions arrange.
  auto req = std::make_shared<AssetBundleRequest>(shared_from_this(), path, type);
  AsyncOperation::Run(req);
  return req;
}

void AssetBundleRequest::Step() {
  // One frame to start, the next one decodes: callers see a progress between 0 and 1.
  if (!started_) {
    started_ = true;
    SetProgress(0.5f);
    return;
  }
  try {
    // If the bundle was unloaded after the request began, this gives null without an error.
    asset_ = bundle_->LoadAsset(path_, type_);
  } catch (...) {
    error_ = std::current_exception();  // the caller settles with it, once
  }
  // Reached after a failure as well, so a request that threw still completes.
  Finish();
}

void AssetBundle::Unload(bool unloadAll) {
  // Only the first call counts: after Unload(false), a later Unload(true) destroys nothing.
  if (unloaded_) return;
  // Set before the objects are destroyed, so a load attempted during their destruction returns
  // null and cannot add to made_ while it is being walked.
  unloaded_ = true;
  if (unloadAll) {
    for (auto& r : made_) {
      // Objects destroyed earlier by other means read as null and are skipped.
      if (r) DestroyImmediate(r.Get());
    }
  }
  made_.clear();
  entries_.clear();
  source_.reset();
}

// ---- AssetBundleManifest ----

AssetBundleManifest* AssetBundleManifest::FromJson(const std::string& text) {
  Json j;
  try {
    j = serial::ParseJson(text);
  } catch (const FormatError&) {
    // Turns the parser's error into the type used for the other faults of a manifest.
    throw BundleFormatError("bundle manifest is nested too deep");
  }
  if (!j.is_object() || !j.contains("bundles") || !j["bundles"].is_array()) {
    throw BundleFormatError("bundle manifest has no bundle list");
  }
  auto m = std::make_unique<AssetBundleManifest>();
  for (const auto& b : j["bundles"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || !b.contains("hash") ||
        !b["hash"].is_string()) {
      throw BundleFormatError("bundle manifest has a malformed record");
    }
    Bundle rec;
    rec.name = b["name"].get<std::string>();
    if (!bundle_format::IsSafeRelativePath(rec.name)) {
      throw BundleFormatError("bundle manifest names a bundle outside its folder: " + rec.name);
    }
    auto h = Hash128::Parse(b["hash"].get<std::string>());
    if (!h) throw BundleFormatError("bundle manifest hash is not 32 hex digits: " + rec.name);
    rec.hash = *h;
    // The list is optional; a bundle without it has no dependencies.
    if (b.contains("dependencies")) {
      if (!b["dependencies"].is_array()) throw BundleFormatError("bundle manifest dependencies are not a list");
      for (const auto& d : b["dependencies"]) {
        if (!d.is_string()) throw BundleFormatError("bundle manifest dependency is not a name");
        if (!bundle_format::IsSafeRelativePath(d.get<std::string>())) {
          throw BundleFormatError("bundle manifest names a dependency outside its folder: " + d.get<std::string>());
        }
        rec.dependencies.push_back(d.get<std::string>());
      }
    }
    // Maps the name to the position the record is about to take, so this must come before the
    // push_back: the first bundle gets 0.
    if (!m->index_.emplace(rec.name, m->bundles_.size()).second) {
      throw BundleFormatError("bundle manifest lists a bundle twice: " + rec.name);
    }
    m->bundles_.push_back(std::move(rec));
  }
  m->SetName("assetbundlemanifest");
  // Taken before the move, which leaves `m` empty; the adopted asset is not the caller's to
  // delete.
  AssetBundleManifest* raw = m.get();
  AdoptAsset(std::move(m));
  return raw;
}

// Writes the shape that FromJson reads. FromJson's checks on names and duplicates are not made
// here.
std::string AssetBundleManifest::ToJson(const std::vector<Bundle>& bundles) {
  Json list = Json::array();
  for (const auto& b : bundles) list.push_back({{"name", b.name}, {"hash", b.hash.ToString()}, {"dependencies", b.dependencies}});
  return Json{{"bundles", list}}.dump(1);
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(bundles_.size());
  for (const auto& b : bundles_) out.push_back(b.name);
  return out;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const std::string& name) const {
  auto it = index_.find(name);
  // An unknown bundle gives a default Hash128, not an error.
  return it == index_.end() ? Hash128{} : bundles_[it->second].hash;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? std::vector<std::string>{} : bundles_[it->second].dependencies;
}

// Lists direct and indirect dependencies, each once and after the ones it needs itself, so loading
// in list order works. If A needs B and C, and B needs C, the result for A is C, B.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& name) const {
  std::vector<std::string> out;
  // Starts with the bundle itself, so a cycle leading back to it does not list it among its own
  // dependencies.
  std::set<std::string, std::less<>> visited{name};
  std::function<void(const std::string&)> walk = [&](const std::string& n) {
    for (const auto& d : GetDirectDependencies(n)) {
      // Marked before its own dependencies are walked, which is what ends the recursion on a
      // cycle.
      if (!visited.insert(d).second) continue;
      walk(d);
      out.push_back(d);
    }
  };
  walk(name);
  return out;
}

const TypeInfo& AssetBundleManifest::StaticType() {
  // Registers the type on the first call; the static's initialisation runs once even when threads
  // race to it.
  static const TypeInfo& t = []() -> const TypeInfo& {
    TypeDesc d;
    d.full_name = "TarnEngine.AssetBundleManifest";
    d.assembly = TypeRegistry::kEngineAssembly;
    // The engine's Object as base lets requests for that type accept a manifest.
    d.base = &TypeRegistry::EngineObject();
    return TypeRegistry::Register<AssetBundleManifest>(std::move(d));
  }();
  return t;
}

const TypeInfo* AssetBundleManifest::GetTypeInfo() const { return &StaticType(); }

}  // namespace engine
