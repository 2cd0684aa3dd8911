// Graphic meshes: the vertex helper, image and raw image streams, mesh and
// material modifiers, and rebuilds only when dirty.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_renderer.h"
#include "platform/engine/ui/graphic.h"

namespace {

using engine::Canvas;
using engine::CanvasRenderer;
using engine::Image;
using engine::SceneObject;
using engine::UIVertex;
using engine::Vector3;
using engine::VertexHelper;

// Checks the vertices, indices and materials that graphics hand to their canvas renderers, and the
// vertex helper that carries meshes between a graphic and its modifiers. The fixture puts each
// graphic under one canvas with a rect from -50, -20 to 50, 20, so the expected positions follow
// from that rect. A tick runs the rebuild, so tests change properties first, tick, and then read
// the renderer. The small effect and modifier classes make their order and their input visible in
// the result.
class UIMeshTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    root = SceneObject::CreateUI("Canvas");
    root->AddComponent<Canvas>();
  }
  // A 100 x 40 graphic centred on its pivot.
  template <class T>
  T* Make(const char* name) {
    SceneObject* o = SceneObject::CreateUI(name, root);
    o->GetRectTransform()->SetSizeDelta({100.0f, 40.0f});
    return o->AddComponent<T>();
  }
  std::vector<Vector3> Positions(engine::Graphic* g) {
    std::vector<Vector3> out;
    for (const UIVertex& v : g->canvasRenderer()->vertices()) out.push_back(v.position);
    return out;
  }
  SceneObject* root = nullptr;
};

// Makes every vertex red.
class Redden : public engine::BaseMeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      // The vertex is a copy, so a change reaches the mesh through SetUIVertex alone.
      vh.PopulateUIVertex(v, i);
      // This overwrites alpha as well, which is what makes the order of the two effects visible.
      v.color = {255, 0, 0, 255};
      vh.SetUIVertex(v, i);
    }
  }
};

// Halves the alpha of every vertex (runs after Redden when added after it).
class HalfAlpha : public engine::BaseMeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      v.color.a = static_cast<uint8_t>(v.color.a / 2);
      vh.SetUIVertex(v, i);
    }
  }
};

// Records the material it is given and returns a fixed other one. The replacement starts as null,
// so a test sets it before the tick that asks for it.
class SwapMaterial : public engine::UIBehaviour, public engine::IMaterialModifier {
 public:
  engine::Material* replacement = nullptr;
  engine::Material* seen = nullptr;
  engine::Material* GetModifiedMaterial(engine::Material* base) override {
    seen = base;
    return replacement;
  }
};

TEST(VertexHelperTest, QuadsStreamsAndMeshes) {
  VertexHelper vh;
  UIVertex quad[4];
  // Each vertex has its index as x, so the x values of a stream spell out the index order.
  for (int i = 0; i < 4; ++i) quad[i].position = {static_cast<float>(i), 0.0f, 0.0f};
  vh.AddUIVertexQuad(quad);
  EXPECT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.currentIndexCount(), 6);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  std::vector<float> xs;
  for (auto& v : stream) xs.push_back(v.position.x);
  // Two triangles share the edge from 0 to 2. The stream has no indices, so those two corners
  // appear twice and four vertices become six.
  EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 2, 3, 0}));

  // A stream back in: three vertices per triangle, the tail of a partial triangle dropped.
  stream.pop_back();
  vh.AddUIVertexTriangleStream(stream);
  // Five vertices hold one whole triangle and two left over. The count is 3 and not 7, because the
  // stream replaces the quad that was there.
  EXPECT_EQ(vh.currentVertCount(), 3);
  EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2}));

  // Out-of-range vertices are ignored, not written.
  UIVertex probe;
  probe.position = {9, 9, 9};
  vh.SetUIVertex(probe, 7);
  vh.PopulateUIVertex(probe, -1);
  // Index -1 must leave the passed vertex as it was, so it still holds 9.
  EXPECT_EQ(probe.position.x, 9.0f);

  // To a mesh and back.
  engine::Mesh* mesh = engine::Mesh::Create("m");
  vh.FillMesh(*mesh);
  EXPECT_EQ(mesh->vertexCount(), 3);
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2}));
  mesh->triangles.push_back(42);  // a bad index, dropped with its partial triangle
  VertexHelper back(*mesh);
  EXPECT_EQ(back.currentVertCount(), 3);
  EXPECT_EQ(back.currentIndexCount(), 3);

  // Streams with indices are offset; bad triangles are skipped.
  back.AddUIVertexStream(stream, {0, 1, 2, 0, 1, 9});
  // The helper already has three vertices, so 0, 1, 2 become 3, 4, 5. The second triangle refers
  // to vertex 9 of a stream of five and is skipped as a whole.
  EXPECT_EQ(back.indices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  back.Clear();
  EXPECT_EQ(back.currentVertCount(), 0);
}

TEST_F(UIMeshTest, SimpleImageIsOneQuadBottomLeftFirst) {
  Image* img = Make<Image>("Img");
  Tick();
  // The order is bottom-left, top-left, top-right, bottom-right. The later tests rely on it when
  // they read vertices 0 and 2 of a quad as its lower and upper corners.
  EXPECT_EQ(Positions(img), (std::vector<Vector3>{{-50, -20, 0}, {-50, 20, 0}, {50, 20, 0}, {50, -20, 0}}));
  EXPECT_EQ(img->canvasRenderer()->indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(img->canvasRenderer()->vertices()[2].uv0.x, 1.0f);
  EXPECT_EQ(img->canvasRenderer()->GetMaterial(0), engine::Graphic::defaultGraphicMaterial());
}

TEST_F(UIMeshTest, SlicedImageIsNineQuadsWithBorders) {
  auto* tex = engine::Texture2D::Create("t", 64, 64);
  // The border order is left, bottom, right, top: 10 units on the left and bottom, 20 on the right
  // and top.
  auto* sprite = engine::Sprite::Create(tex, {}, {0.5f, 0.5f}, 100.0f, {10, 10, 20, 20});
  Image* img = Make<Image>("Img");
  img->set_sprite(sprite);
  img->set_type(Image::Type::Sliced);
  Tick();
  const auto& v = img->canvasRenderer()->vertices();
  ASSERT_EQ(v.size(), 36u);
  // Quads share no vertices: 9 x 4 = 36 vertices and 9 x 6 = 54 indices.
  EXPECT_EQ(img->canvasRenderer()->indices().size(), 54u);
  // Quads run up each column first: the first is the bottom-left corner.
  EXPECT_EQ(v[0].position, (Vector3{-50, -20, 0}));
  EXPECT_EQ(v[2].position, (Vector3{-40, -10, 0}));
  // Positions and texture coordinates are cut at the same border, here 10 of the texture's 64
  // pixels.
  EXPECT_FLOAT_EQ(v[2].uv0.x, 10.0f / 64.0f);
  // The last is the top-right corner, 20 units of border.
  EXPECT_EQ(v[32].position, (Vector3{30, 0, 0}));
  // The ninth quad starts at vertex 8 x 4 = 32. Its inner corner is at 50 - 20 = 30 and 20 - 20 =
  // 0.
  EXPECT_EQ(v[34].position, (Vector3{50, 20, 0}));
  // The top border starts 20 pixels below the texture's edge: 64 - 20 = 44.
  EXPECT_FLOAT_EQ(v[32].uv0.y, 44.0f / 64.0f);

  img->set_fillCenter(false);
  Tick();
  // Without the centre, eight quads remain: 8 x 4 = 32.
  EXPECT_EQ(img->canvasRenderer()->vertices().size(), 32u);
}

TEST_F(UIMeshTest, FilledImagesCutAtTheAmount) {
  Image* img = Make<Image>("Img");
  img->set_type(Image::Type::Filled);
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Vector3 lo, hi;
  };
  // Origin 0 fills from the left or bottom and origin 1 from the right or top. A quarter of the
  // width of 100 is 25, so the fill ends at -25 or starts at 25; half of the height of 40 puts the
  // cut at y = 0.
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.25f, {-50, -20, 0}, {-25, 20, 0}},
      {Image::FillMethod::Horizontal, 1, 0.25f, {25, -20, 0}, {50, 20, 0}},
      {Image::FillMethod::Vertical, 0, 0.5f, {-50, -20, 0}, {50, 0, 0}},
      {Image::FillMethod::Vertical, 1, 0.5f, {-50, 0, 0}, {50, 20, 0}},
  };
  for (const Case& c : cases) {
    img->set_fillMethod(c.method);
    img->set_fillOrigin(c.origin);
    img->set_fillAmount(c.amount);
    Tick();
    const auto& v = img->canvasRenderer()->vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, c.lo);
    EXPECT_EQ(v[2].position, c.hi);
    // The texture is cut along with the rect and not squeezed into it: a fill 25 wide covers 0.25
    // of the texture's width, and the vertical fills cover all of it.
    EXPECT_FLOAT_EQ(v[2].uv0.x - v[0].uv0.x, (c.hi.x - c.lo.x) / 100.0f);
  }
  img->set_fillAmount(0.0f);
  Tick();
  // An amount of zero gives no vertices at all, not a quad without width.
  EXPECT_TRUE(img->canvasRenderer()->vertices().empty());
}

TEST_F(UIMeshTest, RawImageCarriesItsUvRect) {
  auto* raw = Make<engine::RawImage>("Raw");
  raw->set_uvRect({0.25f, 0.5f, 0.5f, 0.25f});
  Tick();
  const auto& v = raw->canvasRenderer()->vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].uv0, (engine::Vector4{0.25f, 0.5f, 0, 0}));
  // The rect is x, y, width, height, so the upper corner is 0.25 + 0.5 = 0.75 and 0.5 + 0.25 =
  // 0.75.
  EXPECT_EQ(v[2].uv0, (engine::Vector4{0.75f, 0.75f, 0, 0}));
}

TEST_F(UIMeshTest, ModifiersRunInComponentOrderAndOnlyWhenDirty) {
  Image* img = Make<Image>("Img");
  img->GetSceneObject()->AddComponent<Redden>();
  auto* half = img->GetSceneObject()->AddComponent<HalfAlpha>();
  Tick();
  const int version = img->canvasRenderer()->meshVersion();
  // Redden sets alpha to 255 and HalfAlpha then halves it, 255 / 2 = 127 in integers. In the other
  // order Redden would put it back to 255.
  for (const UIVertex& v : img->canvasRenderer()->vertices()) EXPECT_EQ(v.color, (engine::Color32{255, 0, 0, 127}));
  Tick();
  EXPECT_EQ(img->canvasRenderer()->meshVersion(), version);  // nothing dirty, nothing rebuilt
  half->SetEnabled(false);  // a disabled modifier is skipped and dirties its graphic
  Tick();
  // Compared with the earlier version and not with a fixed number: one change must cause exactly
  // one rebuild.
  EXPECT_EQ(img->canvasRenderer()->meshVersion(), version + 1);
  // Full alpha returns because the mesh is generated afresh; the halved vertices are not reused.
  EXPECT_EQ(img->canvasRenderer()->vertices()[0].color, (engine::Color32{255, 0, 0, 255}));
}

TEST_F(UIMeshTest, MaterialModifiersChangeWhatIsRendered) {
  Image* img = Make<Image>("Img");
  auto* swap = img->GetSceneObject()->AddComponent<SwapMaterial>();
  swap->replacement = engine::Material::Create("UI/Default");
  Tick();
  // The image has no material of its own, so the modifier is handed the shared default one.
  EXPECT_EQ(swap->seen, engine::Graphic::defaultGraphicMaterial());
  EXPECT_EQ(img->materialForRendering(), swap->replacement);
  EXPECT_EQ(img->canvasRenderer()->GetMaterial(0), swap->replacement);
}

}  // namespace
