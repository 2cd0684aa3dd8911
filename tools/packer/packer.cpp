/*
 * Turns a tree of bundle.json descriptions into bundle files and one manifest per group. Pack
 * reads the descriptions into a map keyed by folder, resolves variants and sub-folder builds into
 * a flat job list, and checks the output names before the first write. A job then gathers its
 * files as typed assets, adds a GUID table if sidecars supplied entries, and records hash and
 * dependencies under its group. The manifests are written last from those records. Bundles already
 * written when a later job fails are not removed.
 */
#include "tools/packer/packer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/base/replace_file.h"
#include "platform/engine/bundles/asset_bundle.h"
#include "platform/engine/reflection/serialization.h"

namespace tarn::packer {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Lower(std::string s) {
  // std::tolower requires a value in the unsigned char range; without the cast, a byte above 127
  // could arrive as a negative number.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole file in one read.
std::string ReadText(const fs::path& p) {
  // Opening at the end lets tellg give the size, so the string is allocated once. An empty file
  // skips the read and yields an empty string; a short read throws.
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) throw PackError("cannot read " + p.string());
  const std::streamoff size = in.tellg();
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  in.seekg(0);
  if (!out.empty() && !in.read(out.data(), static_cast<std::streamsize>(out.size()))) {
    throw PackError("cannot read " + p.string());
  }
  return out;
}

// One description as read, before variants are resolved: a variant may leave name and group empty,
// because Pack takes both from its main build.
struct BuildDesc {
  fs::path folder;
  std::string name, group, prefix, mainBuild;
  std::vector<std::string> variants, dependencies, guidTypes;
  bool subFolders = false;
};

std::vector<std::string> Strings(const json& j, const char* key, const fs::path& file) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  if (!j[key].is_array()) throw PackError(file.string() + ": \"" + key + "\" must be a list of strings");
  for (const auto& v : j[key]) {
    if (!v.is_string()) throw PackError(file.string() + ": \"" + key + "\" must be a list of strings");
    out.push_back(v.get<std::string>());
  }
  return out;
}

BuildDesc ReadDesc(const fs::path& folder, const fs::path& root) {
  fs::path file = folder / "bundle.json";
  json j;
  try {
    j = engine::serial::ParseJson(ReadText(file));
  } catch (const engine::FormatError&) {
    throw PackError(file.string() + ": nested too deep");
  }
  if (!j.is_object()) throw PackError(file.string() + ": not a JSON object");
  BuildDesc d;
  d.folder = folder;
  // Without the required flag, an absent key comes back as an empty string, the same as an
  // explicit "". A value of another type throws in either case.
  auto str = [&](const char* key, bool required) {
    if (!j.contains(key)) {
      if (required) throw PackError(file.string() + ": missing \"" + std::string(key) + "\"");
      return std::string();
    }
    if (!j[key].is_string()) throw PackError(file.string() + ": \"" + std::string(key) + "\" must be a string");
    return j[key].get<std::string>();
  };
  // Read first because it decides whether the next two keys are required: a main build must give
  // its name and group, a variant need not.
  d.mainBuild = str("mainBuild", false);
  d.name = Lower(str("assetbundleName", d.mainBuild.empty()));
  d.group = str("groupName", d.mainBuild.empty());
  d.prefix = str("pathPrefix", false);
  std::string type = str("buildType", false);
  if (!type.empty() && type != "Self" && type != "SubFolders") {
    throw PackError(file.string() + ": \"buildType\" must be \"Self\" or \"SubFolders\"");
  }
  d.subFolders = type == "SubFolders";
  d.variants = Strings(j, "variants", file);
  d.dependencies = Strings(j, "dependencies", file);
  d.guidTypes = Strings(j, "guidCacheTypes", file);
  // An empty prefix falls back to the folder's place below the root, so <root>/assets/ui gives
  // "assets/ui". The root itself gives ".", which is cleared so that its assets get no leading
  // folder.
  if (d.prefix.empty()) d.prefix = fs::relative(folder, root).generic_string();
  if (d.prefix == ".") d.prefix.clear();
  return d;
}

// Files whose content is read as JSON: ".json", and the editor's own extensions for
// object templates (".prefab") and data assets (".asset").
bool IsJsonFile(const fs::path& file) {
  const std::string ext = Lower(file.extension().string());
  return ext == ".json" || ext == ".prefab" || ext == ".asset";
}

// The order of the tests matters: an object with both "$type" and "name" is a DataAsset. A JSON
// array, or an object with none of these keys, stays a TextAsset.
std::string TypeOf(const fs::path& file, const std::string& bytes) {
  if (!IsJsonFile(file)) return "TextAsset";
  json j;
  try {
    j = engine::serial::ParseJson(bytes);
  } catch (const engine::FormatError&) {
    return "TextAsset";  // too deep to be an engine asset; shipped as text
  }
  if (j.is_object() && j.contains("$type")) return "DataAsset";
  if (j.is_object() && (j.contains("components") || j.contains("children") || j.contains("name"))) {
    return "ObjectTemplate";
  }
  return "TextAsset";
}

// A bundle or group name becomes a file below the output folder: it must stay there.
void CheckName(const std::string& name, const char* what, const std::string& where) {
  if (name.empty()) throw PackError(where + ": the " + what + " name is empty");
  if (!engine::bundle_format::IsSafeRelativePath(name)) {
    std::string shown;
    // A NUL is spelled out as \0, since what() is a C string and a reader of the message would
    // otherwise stop there.
    for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw PackError(where + ": the " + what + " name \"" + shown +
                    "\" leaves the output folder (no \"..\", absolute path or NUL)");
  }
}

// Writes through a temporary file and a rename; a failure leaves neither behind.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::string why;
  if (!engine::ReplaceFile(p, bytes, why)) throw PackError("cannot write " + p.string() + ": " + why);
}

}  // namespace

PackResult Pack(const PackOptions& options) {
  fs::path root(options.input), out(options.output);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) throw PackError("input folder not found: " + options.input);
  if (options.output.empty()) throw PackError("no output folder given");

  // All builds, by folder.
  std::map<fs::path, BuildDesc> builds;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file() && it->path().filename() == "bundle.json") {
      // Canonical folders as keys let the mainBuild lookup below match: "../ui_main" is resolved
      // the same way before the find. The ordered map also makes jobs follow folder order.
      fs::path folder = fs::weakly_canonical(it->path().parent_path());
      builds.emplace(folder, ReadDesc(folder, fs::weakly_canonical(root)));
    }
  }
  if (builds.empty()) throw PackError("no bundle.json below " + options.input);

  struct Job {
    std::string fullName, group, prefix;
    fs::path folder;
    std::vector<std::string> dependencies, guidTypes;
    fs::path desc;  // the bundle.json it comes from
  };
  std::vector<Job> jobs;
  for (auto& [folder, d] : builds) {
    const BuildDesc* main = &d;
    std::string variant;
    if (!d.mainBuild.empty()) {
      fs::path mf = fs::weakly_canonical(folder / d.mainBuild);
      if (mf == folder) throw PackError((folder / "bundle.json").string() + ": a build cannot be its own main build");
      auto it = builds.find(mf);
      if (it == builds.end()) throw PackError((folder / "bundle.json").string() + ": main build not found: " + d.mainBuild);
      // Variants go one level deep. The main build must carry its own name, group and prefix,
      // because the code below takes them from it without following a further mainBuild.
      if (!it->second.mainBuild.empty()) {
        throw PackError((folder / "bundle.json").string() + ": the main build is itself a variant");
      }
      main = &it->second;
    }
    // Variants join with dots in the order given: ["HD", "en"] becomes "hd.en", and with a main
    // build named ui_main the bundle is ui_main.hd.en.
    for (size_t i = 0; i < d.variants.size(); ++i) {
      if (i) variant += '.';
      variant += Lower(d.variants[i]);
    }
    // A variant uses the main build's prefix even if it has one of its own, so a file at the same
    // relative place gets the same asset path in both bundles.
    std::string prefix = d.mainBuild.empty() ? d.prefix : main->prefix;
    // An empty list counts as not given, so a variant that writes "dependencies": [] still takes
    // those of its main build.
    auto deps = d.dependencies.empty() ? main->dependencies : d.dependencies;
    // The main build decides on splitting, but the sub-folders are those of this build's own
    // folder. With main name ui and variant hd, the sub-folder Shop makes ui_shop.hd. Files lying
    // directly in the folder go into no bundle here, and sub-folders with their own bundle.json
    // are skipped because they are builds already in the map.
    if (main->subFolders) {
      for (const auto& sub : fs::directory_iterator(folder)) {
        if (!sub.is_directory() || fs::exists(sub.path() / "bundle.json")) continue;
        std::string n = main->name + "_" + Lower(sub.path().filename().string());
        jobs.push_back({variant.empty() ? n : n + "." + variant, main->group,
                        prefix + (prefix.empty() ? "" : "/") + sub.path().filename().generic_string(), sub.path(), deps,
                        main->guidTypes, folder / "bundle.json"});
      }
    } else {
      jobs.push_back({variant.empty() ? main->name : main->name + "." + variant, main->group, prefix, folder, deps,
                      main->guidTypes, folder / "bundle.json"});
    }
  }

  // Every name is checked before anything is written.
  for (const auto& job : jobs) {
    CheckName(job.fullName, "bundle", job.desc.string());
    CheckName(job.group, "group", job.desc.string());
  }

  PackResult result;
  std::map<std::string, std::vector<engine::AssetBundleManifest::Bundle>> groups;
  std::set<std::string> names;
  size_t index = 0;
  for (const auto& job : jobs) {
    ++index;
    // Two jobs with one name would write the same file, the second replacing the first.
    if (!names.insert(job.fullName).second) throw PackError("two builds make the bundle " + job.fullName);
    std::vector<engine::BundleAssetEntry> assets;
    json guids = json::array(), paths = json::array();
    std::set<std::string> seen_guids;
    for (auto it = fs::recursive_directory_iterator(job.folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path() != job.folder && fs::exists(it->path() / "bundle.json")) {
        // Stops the iterator from entering a nested build, whose files belong to its own bundle.
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      const fs::path& p = it->path();
      if (p.filename() == "bundle.json" || p.extension() == ".guid") continue;
      std::string rel = fs::relative(p, job.folder).generic_string();
      // With prefix "Assets/UI", the file Icons/A.png becomes "assets/ui/icons/a.png". The GUID
      // table stores this same lower-case form.
      std::string path = Lower(job.prefix.empty() ? rel : job.prefix + "/" + rel);
      std::string bytes = ReadText(p);
      std::string type = TypeOf(p, bytes);
      fs::path sidecar = p;
      sidecar += ".guid";
      // An empty type list admits assets of any type; otherwise the type found by TypeOf must
      // match an entry exactly. A sidecar of a type not listed is left unread.
      if (fs::exists(sidecar) &&
          (job.guidTypes.empty() || std::find(job.guidTypes.begin(), job.guidTypes.end(), type) != job.guidTypes.end())) {
        // Trailing white space is cut, so a final newline in the sidecar does not become part of
        // the GUID. A file with nothing else in it is an error.
        std::string guid = ReadText(sidecar);
        while (!guid.empty() && std::isspace(static_cast<unsigned char>(guid.back()))) guid.pop_back();
        if (guid.empty()) throw PackError(sidecar.string() + ": empty GUID");
        if (!seen_guids.insert(guid).second) throw PackError(sidecar.string() + ": GUID used twice in " + job.fullName);
        guids.push_back(guid);
        paths.push_back(path);
      }
      assets.push_back({path, type, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    // The two arrays run in parallel: the GUID at index i belongs to the path at index i, which is
    // why both are pushed together above. The table is then packed like an ordinary asset; without
    // GUIDs the bundle has none.
    if (!guids.empty()) {
      std::string table =
          json{{"$type", "Tarn.XAssets.AssetGUIDCacheObject"}, {"_guids", guids}, {"_paths", paths}}.dump();
      assets.push_back({"_guidtopaths_", "DataAsset", std::vector<uint8_t>(table.begin(), table.end())});
    }
    // Directory iteration has no defined order, so the assets are sorted before hashing and
    // writing. Sorting also puts equal paths side by side for the check below: A.txt and a.txt in
    // one folder both give a.txt.
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    for (size_t i = 1; i < assets.size(); ++i) {
      if (assets[i].path == assets[i - 1].path) throw PackError("two files give the asset path " + assets[i].path);
    }
    // Count and hash are taken here because the assets are moved into Write below.
    size_t count = assets.size();
    engine::Hash128 hash = engine::bundle_format::ContentHash(assets);
    std::vector<uint8_t> bytes;
    try {
      bytes = engine::bundle_format::Write(job.fullName, std::move(assets));
    } catch (const std::exception& e) {
      throw PackError(job.fullName + ": " + e.what());
    }
    fs::path file = out / job.fullName;
    WriteFile(file, bytes);
    groups[job.group].push_back({job.fullName, hash, job.dependencies});
    result.bundles.push_back({job.fullName, job.group, file.string(), hash, count, bytes.size()});
    if (options.progress) {
      // Appended piece by piece: long chains of + give GCC 12 false -Wrestrict alarms.
      std::string line = "[";
      line += std::to_string(index);
      line += '/';
      line += std::to_string(jobs.size());
      line += "] ";
      line += job.fullName;
      line += " (";
      line += job.group;
      line += "): ";
      line += std::to_string(count);
      line += " assets, ";
      line += std::to_string(bytes.size());
      line += " bytes, hash ";
      line += hash.ToString();
      options.progress(line);
    }
  }
  for (const auto& [group, list] : groups) {
    for (const auto& b : list) {
      // Checked after the job loop, when names holds all bundles, so a dependency may be packed
      // later or sit in another group. The comparison is exact and bundle names are lower case, so
      // "UI_Main" does not match ui_main.
      for (const auto& d : b.dependencies) {
        if (!names.count(d)) throw PackError("bundle " + b.name + " depends on unknown bundle " + d);
      }
    }
    std::string text = engine::AssetBundleManifest::ToJson(list);
    std::vector<engine::BundleAssetEntry> assets{
        {"assetbundlemanifest", "AssetBundleManifest", std::vector<uint8_t>(text.begin(), text.end())}};
    engine::Hash128 hash = engine::bundle_format::ContentHash(assets);
    auto bytes = engine::bundle_format::Write(group, std::move(assets));
    fs::path file = out / group;
    WriteFile(file, bytes);
    result.manifests.push_back({group, group, file.string(), hash, 1, bytes.size()});
    if (options.progress) {
      options.progress("manifest " + group + ": " + std::to_string(list.size()) + " bundles, hash " + hash.ToString());
    }
  }
  return result;
}

}  // namespace tarn::packer
