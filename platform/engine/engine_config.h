#pragma once
// How an Engine is set up: its folders and the app facts a device would report.
// Tests and the client fill one in; a second Engine on the same folders is a relaunch.

#include <string>
#include <utility>
#include <vector>

namespace engine {

struct EngineConfig {
  std::string persistent_data_path;   // preferences, caches and log files live here
  std::string streaming_assets_path;  // read-only data shipped with the app
  std::string resources_path;         // text assets found by path without extension
  std::string temporary_cache_path;   // scratch files; may be empty
  std::string platform = "Android";
  std::string version = "1.0.0";
  std::string product_name = "TarnClient";
  std::string system_language = "English";
  std::string device_unique_identifier = "00000000-0000-0000-0000-000000000001";
  std::string device_model = "Headless";
  std::string device_name = "headless";
  std::string operating_system = "Android OS 13 / API-33";
  bool is_playing = true;
  // The advertising-id request (app/advertising.h): whether this platform can
  // ask, and what it answers. An empty id or a non-empty error means none.
  bool advertising_id_can_ask = true;
  std::string advertising_id;
  bool advertising_tracking_enabled = true;
  std::string advertising_id_error;
  // The project's layer settings: user layers (numbers 8 to 31) by name, and
  // the sorting layers in drawing order ("Default" is added first when absent).
  std::vector<std::pair<int, std::string>> user_layers;
  std::vector<std::string> sorting_layers;
};

}  // namespace engine
