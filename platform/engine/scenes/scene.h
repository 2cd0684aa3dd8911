#pragma once
// A loaded scene, by handle. The handle of objects kept across loads is the
// "DontDestroyOnLoad" scene's.

#include <string>
#include <vector>

namespace engine {

class SceneObject;

struct Scene {
  int handle = 0;

  bool IsValid() const;
  // The scene's name; "" for an invalid handle.
  std::string Name() const;
  bool IsLoaded() const;
  // Its root objects in order.
  std::vector<SceneObject*> GetRootObjects() const;
  int RootCount() const;

  bool operator==(const Scene&) const = default;
};

}  // namespace engine
