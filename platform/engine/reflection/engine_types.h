#pragma once
// The engine's own types in the registry, under the script-visible names of
// this engine ("TarnEngine.<Type>", assembly "TarnEngine"):
//   base-library primitives  System.Boolean, System.Byte, System.SByte,
//                            System.Int16, System.UInt16, System.Int32,
//                            System.UInt32, System.Int64, System.UInt64,
//                            System.Char, System.Single, System.Double,
//                            System.String, System.Object, System.Void
//   values                   TarnEngine.Vector2, Vector3, Vector4, Vector2Int,
//                            Vector3Int, Quaternion, Color, Color32, Rect, RectInt
//   objects                  TarnEngine.Object, SceneObject, Component,
//                            Behaviour, Transform, RectTransform, TextAsset,
//                            DataAsset, ObjectTemplate
// with the members callback records and data reach (a scene object's
// SetActive and activeSelf, a behaviour's enabled flag, a transform's
// position, rotation, scale and parent, ...) and the stored fields of scene
// data (a transform's local placement, a behaviour's "enabled").
//
// The registry runs this registration itself on its first lookup, so every
// registry user sees the engine's types; calling it again does nothing.

namespace engine {

void RegisterEngineTypes();
// The device enumerations and the baked-lighting records (part of RegisterEngineTypes).
void RegisterDeviceTypes();
// Key and pointer input and the math helpers (part of RegisterEngineTypes).
void RegisterInputAndMathTypes();

namespace detail {
// Runs RegisterEngineTypes once; a call from inside the registration returns at once.
void EnsureEngineTypes();
}  // namespace detail

}  // namespace engine
