#pragma once
// The bundle packer: builds bundles, group manifests and GUID tables from a folder.
//
// Every folder that holds a "bundle.json" build description is a build:
//   {"assetbundleName": "ui_main", "groupName": "UI",
//    "variants": ["hd"],              optional; the bundle is then ui_main.hd
//    "mainBuild": "../ui_main",       optional; folder of the main build this is a variant of
//    "buildType": "Self",             or "SubFolders": one bundle per sub-folder, named <name>_<sub>
//    "dependencies": ["common.tarn3d"],
//    "guidCacheTypes": ["ObjectTemplate"], asset types listed in the GUID table (empty: all)
//    "pathPrefix": "assets/ui"}       optional; defaults to the main build's folder below the root
// Its assets are the files below it (sub-folders with their own "bundle.json" excluded);
// an asset's path is pathPrefix + "/" + its path in the folder, lower case. Types (for files
// named .json, .prefab or .asset): JSON with "$type" a data asset, JSON with
// "components"/"children"/"name" an object template; anything else a text asset. A sidecar "<file>.guid" holds the asset's GUID; assets with one go into the
// bundle's "_guidToPaths_" table. Each group gets a manifest bundle named like the group.
// Bundle and group names are files below the output folder: an empty name, an absolute
// one, one with a ".." component or a NUL is refused (naming its bundle.json) before
// anything is written.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/bundles/hash128.h"

namespace tarn::packer {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackOptions {
  std::string input;
  std::string output;
  // One line per bundle written (null: quiet).
  std::function<void(const std::string&)> progress;
};

struct BuiltBundle {
  std::string fullName;
  std::string group;
  std::string file;
  engine::Hash128 hash;
  size_t assetCount = 0;
  uint64_t bytes = 0;
};

struct PackResult {
  std::vector<BuiltBundle> bundles;    // content bundles
  std::vector<BuiltBundle> manifests;  // one per group
};

// Throws PackError with a message naming the file at fault.
PackResult Pack(const PackOptions& options);

}  // namespace tarn::packer
