// Scene capture and replay on a 1920 x 1080 frame in format 5: 1024 boxes
// and 1024 triangles of side 8 at seeded places, replayed from their records
// ("replay@ours") against the same primitives called directly
// ("replay@ours-direct"; for boxes also fed from the records,
// "ours-direct-records"), in millions of shapes per second; visibility
// tests over 100 000 records, in millions per second; and capture plus
// replay of the same boxes and triangles against cairo's recording surface
// replayed onto an image surface (no antialiasing).
#include <cstdint>
#include <random>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_rast.h"
#include "rast_frame.h"

#if defined(ORVANE_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

constexpr int kW = ov_bench::kFrameW, kH = ov_bench::kFrameH, kShapes = 1024, kSide = 8;

struct Shape {
  int32_t x, y;
  uint32_t colour;
};

std::vector<Shape> MakeShapes() {
  std::mt19937 rng(8);
  std::vector<Shape> s(kShapes);
  for (Shape& e : s) {
    e.x = static_cast<int32_t>(rng() % (kW - 2 * kSide));
    e.y = static_cast<int32_t>(rng() % (kH - 2 * kSide));
    e.colour = static_cast<uint32_t>(rng()) | 0xFF000000u;
  }
  return s;
}

// The view the records are replayed from: scene point (v, v) at the
// frame's top-left corner.
constexpr int32_t kView = 1000;

void Capture(const std::vector<Shape>& shapes, std::vector<SceneItem>& boxes,
             std::vector<SceneItem>& tris) {
  boxes.resize(shapes.size());
  tris.resize(shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    const int32_t x = shapes[i].x + kView, y = shapes[i].y + kView;
    Scene_Write_Capture_Box(&boxes[i], 2, x, y, x + kSide, y + kSide, 0, shapes[i].colour);
    Scene_Write_Capture_Tri(&tris[i], 2, x, y, x + kSide, y + 1, x + 1, y + kSide, 0,
                            shapes[i].colour, 2);
  }
}

// A row drawing each captured box (or triangle) record with `draw`.
template <typename Draw>
void RecordRow(const char* name, const char* impl, const std::vector<Shape>& shapes, bool triangles,
               Draw draw) {
  ov_bench::Row(name, impl, [shapes, triangles, draw](benchmark::State& state) {
    ov_bench::Frame frame(5);
    frame.Bind();
    std::vector<SceneItem> boxes, tris;
    Capture(shapes, boxes, tris);
    const std::vector<SceneItem>& items = triangles ? tris : boxes;
    for (auto _ : state)
      for (const SceneItem& item : items) draw(item);
    ov_bench::SetRate(state, kShapes, 1e6, "Mshapes/s");
  });
}

void RegisterReplay(const std::vector<Shape>& shapes) {
  RecordRow("replay/box8", "ours", shapes, false,
            [](const SceneItem& b) { Scene_Render_Captured_Box(&b, kView, kView); });
  ov_bench::Row("replay/box8", "ours-direct", [shapes](benchmark::State& state) {
    ov_bench::Frame frame(5);
    frame.Bind();
    for (auto _ : state)
      for (const Shape& s : shapes) RAST_Box(s.x, s.y, s.x + kSide, s.y + kSide, s.colour, 2);
    ov_bench::SetRate(state, kShapes, 1e6, "Mshapes/s");
  });
  // The direct call fed from the same records, mapped by hand: the memory
  // traffic of 220-byte records without the replay's own work.
  RecordRow("replay/box8", "ours-direct-records", shapes, false, [](const SceneItem& b) {
    RAST_Box(b.vertices[0].renderX - kView, b.vertices[0].renderY - kView,
             b.vertices[1].renderX - kView, b.vertices[1].renderY - kView, b.vertices[0].colour,
             b.drawMode);
  });
  RecordRow("replay/tri8", "ours", shapes, true,
            [](const SceneItem& t) { Scene_Render_Captured_Polygon(&t, kView, kView); });
  ov_bench::Row("replay/tri8", "ours-direct", [shapes](benchmark::State& state) {
    ov_bench::Frame frame(5);
    frame.Bind();
    for (auto _ : state)
      for (const Shape& s : shapes)
        RAST_Tri(s.x, s.y, s.x + kSide, s.y + 1, s.x + 1, s.y + kSide, s.colour, 2);
    ov_bench::SetRate(state, kShapes, 1e6, "Mshapes/s");
  });
}

void RegisterVisibility() {
  ov_bench::Row("visible/100k", "ours", [](benchmark::State& state) {
    ov_bench::Frame frame(5);
    frame.Bind();
    std::mt19937 rng(100);
    std::vector<SceneItem> items(100000);
    for (SceneItem& it : items) {
      const int32_t x = static_cast<int32_t>(rng() % 6000), y = static_cast<int32_t>(rng() % 4000);
      Scene_Poke_Bounding_Box(&it, x, y, x + 64, y + 64);
    }
    for (auto _ : state) {
      int32_t seen = 0;
      for (const SceneItem& it : items) seen += Scene_Render_Check_Object_Visible(&it, 2000, 1500);
      benchmark::DoNotOptimize(seen);
    }
    ov_bench::SetRate(state, 100000, 1e6, "Mtests/s");
  });
}

// Capture then replay of both sets, the unit of the peer comparison.
void RegisterCaptureReplay(const std::vector<Shape>& shapes) {
  ov_bench::Row("capture_replay/box8+tri8", "ours", [shapes](benchmark::State& state) {
    ov_bench::Frame frame(5);
    frame.Bind();
    std::vector<SceneItem> boxes, tris;
    for (auto _ : state) {
      Capture(shapes, boxes, tris);
      for (size_t i = 0; i < boxes.size(); ++i) {
        Scene_Render_Captured_Box(&boxes[i], kView, kView);
        Scene_Render_Captured_Polygon(&tris[i], kView, kView);
      }
    }
    ov_bench::SetRate(state, 2 * kShapes, 1e6, "Mshapes/s");
  });
#if defined(ORVANE_HAVE_CAIRO)
  ov_bench::Row("capture_replay/box8+tri8", "cairo", [shapes](benchmark::State& state) {
    ov_bench::Frame frame(5);
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        frame.bytes.data(), CAIRO_FORMAT_ARGB32, kW, kH, frame.pitch);
    for (auto _ : state) {
      cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
      cairo_t* cr = cairo_create(rec);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      for (const Shape& s : shapes) {
        cairo_set_source_rgb(cr, (s.colour >> 16 & 0xFF) / 255.0, (s.colour >> 8 & 0xFF) / 255.0,
                             (s.colour & 0xFF) / 255.0);
        cairo_rectangle(cr, s.x, s.y, kSide, kSide);
        cairo_fill(cr);
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + kSide, s.y + 1);
        cairo_line_to(cr, s.x + 1, s.y + kSide);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      cairo_destroy(cr);
      cairo_t* out = cairo_create(image);
      cairo_set_antialias(out, CAIRO_ANTIALIAS_NONE);
      cairo_set_source_surface(out, rec, 0, 0);
      cairo_paint(out);
      cairo_destroy(out);
      cairo_surface_destroy(rec);
      cairo_surface_flush(image);
    }
    cairo_surface_destroy(image);
    ov_bench::SetRate(state, 2 * kShapes, 1e6, "Mshapes/s");
  });
#endif
}

const bool gRegistered = [] {
  RAST_Init_Lib();
  const std::vector<Shape> shapes = MakeShapes();
  RegisterReplay(shapes);
  RegisterVisibility();
  RegisterCaptureReplay(shapes);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
