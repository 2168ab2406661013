// ov_host end to end: the demos run headless, and their frames must equal,
// pixel for pixel, the same pictures drawn here by calling the libraries'
// exports directly on a screen built the same way. Bad programs and files
// must end with a message and an exit code, never a signal.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using ov_e2e::DirectScreen;
using ov_e2e::Example;
using ov_e2e::Picture;

// The core's float arithmetic: at double precision, rounded once to single.
template <class A, class B>
float Add(A a, B b) {
  return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}
template <class A, class B>
float Mul(A a, B b) {
  return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
}
template <class A, class B>
float Div(A a, B b) {
  return b == 0 ? 0.0f : static_cast<float>(static_cast<double>(a) / static_cast<double>(b));
}
// A float operand where an integer is taken: truncated toward zero.
int32_t Int(float f) { return static_cast<int32_t>(f); }

// examples/shapes.ovs, call for call; the value its `point` reads.
uint32_t DrawShapes(DirectScreen& d) {
  const ov_host::Imports& L = d.lib;
  L.OV_ShadeBox(0, 0, 640, 480, 0x102040, 0x402868, 0x683818, 0x104030, 2, 0);
  L.OV_Box(20, 20, 200, 140, 0x3060C0, 2);
  L.OV_Box(20, 20, 200, 140, 0xFFFFFF, 1);
  L.OV_Box(120, 80, 300, 200, 0x806020, 66);
  L.OV_Circle(400, 110, 80, 0x20A060, 0);
  L.OV_Circle(400, 110, 90, 0xFFFF80, 1);
  L.OV_Circle(470, 150, 50, 0xE040E0, 32);
  L.OV_Ellipse(540, 330, 80, 40, 0xC04040, 0);
  L.OV_Ellipse(540, 330, 90, 50, 0xFFFFFF, 1);
  for (int32_t k = 0; k <= 17; ++k)
    L.OV_Line(20.0f, 460.0f, Add(40 * k, 20.0), 250.0f,
              static_cast<uint32_t>(0x303040 + k * 0x0C0C00), 0);
  for (int32_t row = 0; row <= 7; ++row)
    for (int32_t col = 0; col <= 19; ++col) L.OV_Dot(220 + 6 * col, 300 + 6 * row, 0xFFFFFF, 1024);

  const int32_t ring = L.OV_ImageCreate(d.screen, 64, 64, d.depth, OV_IMAGE_FX);
  L.OV_SetCurrentSurface(ring);
  L.OV_Cls(0);
  L.OV_Circle(32, 32, 28, 0xFFB000, 0);
  L.OV_Circle(32, 32, 18, 0, 0);
  L.OV_Line(4.0f, 4.0f, 60.0f, 60.0f, 0x00C0FF, 0);
  L.OV_Line(4.0f, 60.0f, 60.0f, 4.0f, 0x00C0FF, 0);
  L.OV_SetCurrentSurface(d.screen);
  L.OV_ImageMaskColour(ring, 0);
  L.OV_ImageBlt(ring, 330, 220, 0);
  L.OV_ImageBlt(ring, 410, 220, 1);

  const int32_t tile = d.LoadImage(Example("tile.bmp"));
  for (int32_t x = 0; x <= 624; x += 16) L.OV_ImageBlt(tile, x, 464, 0);
  const int32_t ball = d.LoadImage(Example("ball.png"));
  L.OV_ImageMaskColour(ball, 0);
  for (int32_t k = 0; k <= 4; ++k) L.OV_ImageBlt(ball, 20 + 40 * k, 400, 1);
  L.OV_ImageBltFX(ball, 240, 400, 1, 0, 0x40, 0x303030, 0, 0);
  L.OV_ImageBltFX(ring, 480, 200, 1, 0, 0x2000, 0x80FF60, 0, 0);

  L.OV_SurfaceSetViewport(d.screen, 230, 20, 330, 70);
  L.OV_SetCurrentSurface(d.screen);
  L.OV_Circle(280, 120, 90, 0x60E0FF, 0);
  L.OV_SurfaceSetViewport(d.screen, 0, 0, 640, 480);
  L.OV_SetCurrentSurface(d.screen);
  return L.OV_Point(30, 30);
}

struct MouseAt {
  int32_t x, y, buttons;
};

// One frame of examples/orbit.ovs at time t with the mouse at m.
void DrawOrbitFrame(DirectScreen& d, int32_t ball, int32_t t, MouseAt m) {
  const ov_host::Imports& L = d.lib;
  L.OV_Box(0, 0, 640, 480, 0, 34);
  const float spin = Div(t, 10.0);
  float r = Add(Mul(L.OV_Sin(spin), 25.0), 70.0);
  if (m.buttons != 0) r = Add(r, 40.0);
  for (int32_t k = 0; k <= 5; ++k) {
    const float a = Add(Mul(k, 60.0), spin);
    const float x = Add(Mul(L.OV_Cos(a), r), m.x);
    const float y = Add(Mul(L.OV_Sin(a), r), m.y);
    const uint32_t colour = L.OV_RGB(40 * k, 255 - 40 * k, 180);
    L.OV_Line(static_cast<float>(m.x), static_cast<float>(m.y), x, y, colour, 0);
    L.OV_Circle(Int(x), Int(y), 10, colour, 64);
  }
  L.OV_ImageBlt(ball, m.x - 16, m.y - 16, 1);
  if (m.buttons & 2) L.OV_Circle(m.x, m.y, Int(r), 0xFFFFFF, 1);
}

// CRF_Draw on the screen, locked and made the rasteriser's target, as the
// host's text command draws.
void DrawText(DirectScreen& d, CRF_FontRecord* font, int32_t x, int32_t y, const std::string& text,
              uint32_t colour, int32_t mode) {
  const ov_host::Imports& L = d.lib;
  ASSERT_EQ(L.OV_LockSurface(d.screen), 1);
  L.RAST_SetBuffer(L.OV_SurfacePTR(d.screen), L.OV_SurfacePitch(d.screen),
                   L.OV_SurfaceFormat(d.screen));
  L.CRF_DrawMode(font, mode);
  L.CRF_Draw(font, text.data(), static_cast<int32_t>(text.size()), x, y, colour);
  L.OV_UnLockSurface(d.screen);
}

// One frame of examples/text.ovs with the mouse at (mx, my).
void DrawTextFrame(DirectScreen& d, CRF_FontRecord* font, int32_t mx, int32_t my) {
  const ov_host::Imports& L = d.lib;
  const std::string title = "Orvane: text drawn from a font file";
  const std::string label = "the mouse is here";
  L.OV_Cls(0x182030);
  DrawText(d, font, 20, 20, title, 0xFFFFFFFF, 1);
  L.OV_Box(20, 42, 20 + L.CRF_TextWidth(font, title.data(), static_cast<int32_t>(title.size())), 44,
           0xFFFFD040, 2);
  L.OV_ShadeBox(20, 90, 620, 200, 0x402868, 0xC06020, 0x20A060, 0x104080, 2, 0);
  DrawText(d, font, 20, 100, "mode 0: the colour scaled by each pixel's coverage", 0xFFFFD040, 0);
  DrawText(d, font, 20, 130, "mode 1: blended over what lies under it", 0xFFFFD040, 1);
  DrawText(d, font, 20, 160, "mode 2: blended over the font's backdrop colour", 0xFFFFD040, 2);
  DrawText(d, font, 20, 240, "White at half alpha, blended: 0123456789 (+-*/=)", 0x80FFFFFF, 1);
  DrawText(d, font, 20, 264, "Sky blue, opaque: the quick brown fox jumps over the lazy dog",
           0xFF60C0FF, 1);
  const int32_t w = L.CRF_TextWidth(font, label.data(), static_cast<int32_t>(label.size()));
  const int32_t x = mx - w / 2, y = my - 8;
  L.OV_Box(x, y, x + w, y + 16, 0x182030, 34);
  DrawText(d, font, x, y, label, 0xFFFFFFFF, 1);
}

// examples/effects.ovs before its first frame: the picture, its nine
// copies and the effect on each; the panels' numbers into panels.
void SetUpEffects(DirectScreen& d, int32_t (&panels)[9]) {
  const ov_host::Imports& L = d.lib;
  const int32_t picture = L.OV_ImageCreate(d.screen, 192, 144, d.depth, OV_IMAGE_FX);
  L.OV_SetCurrentSurface(picture);
  L.OV_ShadeBox(0, 0, 192, 144, 0x2050C0, 0x2050C0, 0xC0E0FF, 0xC0E0FF, 2, 0);
  L.OV_Circle(140, 40, 24, 0xFFD040, 0);
  L.OV_Ellipse(60, 150, 90, 40, 0x30A040, 0);
  L.OV_Ellipse(170, 150, 70, 40, 0x207030, 0);
  L.OV_Box(8, 8, 184, 136, 0xFFFFFF, 1);
  const int32_t ball = d.LoadImage(Example("ball.png"));
  L.OV_ImageMaskColour(ball, 0);
  L.OV_ImageBlt(ball, 80, 76, 1);
  for (int32_t& panel : panels) {
    panel = L.OV_ImageCreate(d.screen, 192, 144, d.depth, OV_IMAGE_FX);
    L.OV_SetCurrentSurface(panel);
    L.OV_ImageBlt(picture, 0, 0, 0);
  }
  L.OV_SetCurrentSurface(d.screen);
  L.OV_ImageGreyScale(panels[1]);
  L.OV_ImageFade(panels[2], 50.0f);
  L.OV_ImageMirror(panels[3], 1, 1);
  L.OV_ImageRGBMask(panels[4], 0xFF00FF, 258);
  L.OV_ImageLight(panels[5], 96, 72, 400.0f, 4.0f);
  L.OV_ImagePhongMap(panels[6], 96, 72, 0xFFE0A0, 400.0f, 4.0f);
  const float eighth = Div(1.0, 8.0);
  EXPECT_EQ(L.OV_ImageScale(panels[7], eighth, eighth, 0), 1);
  EXPECT_EQ(L.OV_ImageScale(panels[7], 8.0f, 8.0f, 0), 1);
  L.OV_ImageBlur(panels[8], 9.0f);
}

// One frame of examples/effects.ovs at time t.
void DrawEffectsFrame(DirectScreen& d, const int32_t (&panels)[9], int32_t t) {
  const ov_host::Imports& L = d.lib;
  L.OV_ShadeBox(0, 0, 640, 480, 0x403020, 0x204050, 0x403020, 0x204050, 2, 0);
  const float x = Add(Mul(L.OV_Sin(Div(t, 10.0)), 200.0), 320.0);
  L.OV_ImageLight(d.screen, Int(x), 240, 600.0f, 2.0f);
  L.OV_ImageScroll(panels[0], 5, 3, 0);
  L.OV_ImageBlur(panels[8], 9.0f);
  for (int32_t k = 0; k < 9; ++k)
    L.OV_ImageBlt(panels[k], 16 + 208 * (k % 3), 12 + 156 * (k / 3), 0);
}

class HostEndToEnd : public ::testing::Test {
 protected:
  void Open(int32_t format = 4) {
    std::string error;
    ASSERT_TRUE(direct_.Open(640, 480, format, error)) << error;
  }
  DirectScreen direct_;
};

// The still demo on every screen format: its one frame, and what it prints.
TEST_F(HostEndToEnd, ShapesFrameEqualsTheDirectCallsOnEveryFormat) {
  for (int32_t format = 1; format <= 5; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    const auto dir = ov_e2e::Scratch("shapes" + std::to_string(format));
    const auto run = ov_e2e::RunHost({"--headless", "--format", std::to_string(format), "--out",
                                      dir.string(), Example("shapes.ovs")},
                                     dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string png = (dir / "frame_0000.png").string();
    EXPECT_NE(run.out.find(png + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("drawn image "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 64 64\n"), std::string::npos) << run.out;

    DirectScreen direct;
    std::string error;
    ASSERT_TRUE(direct.Open(640, 480, format, error)) << error;
    const uint32_t point = DrawShapes(direct);
    EXPECT_NE(run.out.find("pixel at 30, 30 " + std::to_string(static_cast<int32_t>(point)) + "\n"),
              std::string::npos)
        << run.out;
    const Picture got = ov_e2e::ReadPng(png);
    const Picture want = direct.Shot();
    EXPECT_EQ(ov_e2e::FirstDifference(got, want), "");
    // The picture is not empty: the calls drew something.
    EXPECT_NE(want.At(100, 60), want.At(630, 10));
  }
}

// The animated demo follows the scripted mouse, one point a frame (one of
// them off the screen, where the mouse stops at its edge), on the fixed
// frame time; each frame builds on the one before.
TEST_F(HostEndToEnd, OrbitFramesFollowTheScriptedMouse) {
  const MouseAt path[] = {{100, 100, 0}, {300, 200, 1}, {639, 479, 2}, {320, 240, 3}};
  const auto dir = ov_e2e::Scratch("orbit");
  const auto run = ov_e2e::RunHost(
      {"--headless", "--frames", "4", "--mouse", "100,100 300,200,1 900,-50,2 320,240,3", "--out",
       dir.string(), Example("orbit.ovs")},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NO_FATAL_FAILURE(Open());
  const int32_t ball = direct_.LoadImage(Example("ball.png"));
  direct_.lib.OV_ImageMaskColour(ball, 0);
  for (int32_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    MouseAt m = path[frame];
    if (frame == 2) m = {639, 0, 2};  // 900, -50 clamped to the screen
    DrawOrbitFrame(direct_, ball, 16 * frame, m);
    const Picture got = ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(dir, frame));
    EXPECT_EQ(ov_e2e::FirstDifference(got, direct_.Shot()), "");
  }
  EXPECT_FALSE(std::filesystem::exists(ov_e2e::FrameFileNameFor(dir, 4)));
}

// The effects demo on every screen format: each frame equals the same
// effects called here, and the panels differ from the plain copy.
TEST(HostEffects, EffectsFramesEqualTheDirectCallsOnEveryFormat) {
  for (int32_t format = 1; format <= 5; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    const auto dir = ov_e2e::Scratch("effects" + std::to_string(format));
    const auto run =
        ov_e2e::RunHost({"--headless", "--format", std::to_string(format), "--frames", "3",
                         "--fixed-ms", "16", "--out", dir.string(), Example("effects.ovs")},
                        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    DirectScreen direct;
    std::string error;
    ASSERT_TRUE(direct.Open(640, 480, format, error)) << error;
    int32_t panels[9];
    SetUpEffects(direct, panels);
    for (int32_t frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      DrawEffectsFrame(direct, panels, 16 * frame);
      const Picture want = direct.Shot();
      EXPECT_EQ(
          ov_e2e::FirstDifference(ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(dir, frame)), want), "");
      // Each changed panel differs from the plain one somewhere near its middle.
      for (int32_t k = 1; k < 9; ++k) {
        const int32_t x = 16 + 208 * (k % 3), y = 12 + 156 * (k / 3);
        int32_t differ = 0;
        for (int32_t j = 40; j < 100; ++j)
          for (int32_t i = 40; i < 150; ++i)
            differ += want.At(x + i, y + j) != want.At(16 + i, 12 + j);
        EXPECT_GT(differ, 100) << "panel " << k;
      }
    }
  }
}

// A fixed frame time makes every run the same; a different one changes the
// picture (the timer reaches the program).
TEST_F(HostEndToEnd, FixedFrameTimeRepeatsRuns) {
  const auto a = ov_e2e::Scratch("timer_a"), b = ov_e2e::Scratch("timer_b"),
             c = ov_e2e::Scratch("timer_c");
  for (const auto& [dir, ms] : {std::pair{a, "16"}, std::pair{b, "16"}, std::pair{c, "40"}}) {
    const auto run = ov_e2e::RunHost({"--headless", "--frames", "3", "--fixed-ms", ms, "--out",
                                      dir.string(), Example("sprites.ovs")},
                                     dir);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const Picture a2 = ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(a, 2));
  ASSERT_GT(a2.width, 0);
  EXPECT_EQ(ov_e2e::FirstDifference(ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(b, 2)), a2), "");
  EXPECT_NE(ov_e2e::FirstDifference(ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(c, 2)), a2), "");
}

// The text demo on every screen format: each frame equals the same strings
// drawn here from the committed font file, and the text is really there
// (glyph pixels between the background's and the ink's colours).
TEST(HostText, TextFramesEqualTheDirectFontCallsOnEveryFormat) {
  const std::pair<int32_t, int32_t> mouse[] = {{200, 300}, {500, 120}};
  for (int32_t format = 1; format <= 5; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    const auto dir = ov_e2e::Scratch("text" + std::to_string(format));
    const auto run =
        ov_e2e::RunHost({"--headless", "--format", std::to_string(format), "--frames", "2",
                         "--mouse", "200,300 500,120", "--out", dir.string(), Example("text.ovs")},
                        dir);
    ASSERT_EQ(run.status, 0) << run.err;

    DirectScreen direct;
    std::string error;
    ASSERT_TRUE(direct.Open(640, 480, format, error)) << error;
    const int32_t name = direct.lib.VM_NewStrFromPtr(Example("dejavu16.crf").c_str());
    CRF_FontRecord* font = direct.lib.CRF_Load(name);
    direct.lib.VM_Free(name);
    ASSERT_NE(font, nullptr);
    for (int32_t frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      DrawTextFrame(direct, font, mouse[frame].first, mouse[frame].second);
      const Picture want = direct.Shot();
      EXPECT_EQ(
          ov_e2e::FirstDifference(ov_e2e::ReadPng(ov_e2e::FrameFileNameFor(dir, frame)), want), "");
      // The title's row holds glyph cores near white and edge pixels between
      // them and the background.
      const uint32_t back = want.At(5, 5);
      int32_t cores = 0, edges = 0;
      for (int32_t y = 20; y < 40; ++y)
        for (int32_t x = 20; x < 300; ++x) {
          const uint32_t p = want.At(x, y);
          const bool core = (p >> 16) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
          cores += core;
          edges += !core && p != back;
        }
      EXPECT_GT(cores, 100);
      EXPECT_GT(edges, 100);
    }
  }
}

// Every failure is a message on standard error and exit code 1 (2 for the
// command line), never a signal.
TEST(HostFailures, EndWithAMessageAndAnExitCode) {
  const struct {
    const char* name;
    const char* program;  // null: no program file
    std::vector<std::string> options;
    int status;
    const char* says;
  } rows[] = {
      {"missing", nullptr, {}, 1, "cannot read the program"},
      {"syntax", "box i:1 i:2\n", {}, 1, "line 1: missing variable"},
      {"unknown_opcode", "present\n.word 2999\n", {}, 1, "word 2999 is neither"},
      {"variable_range", "let i:4096 1\n", {}, 1, "variable 4096 is outside 0 to 4095"},
      {"mid_jump", "OP_GOTO 1\n", {}, 1, "not the start of an instruction"},
      {"past_end", "OP_GOTO 99\n", {}, 1, "not the start of an instruction"},
      {"lost_return", "OP_RETURN\n", {}, 1, "OP_RETURN could not go on: no return position"},
      {"no_image_file", "imgload i:0 \"nowhere.png\"\n", {}, 1, "no such file"},
      {"bad_image", "imgload i:0 \"bad.png\"\n", {}, 1, "is not a PNG, BMP or TGA image"},
      {"big_image", "let i:1 20000\nimgnew i:0 i:1 i:1\n", {}, 1, "out of range"},
      {"bad_target", "let i:0 77\ntarget i:0\n", {}, 1, "77 is neither 0"},
      {"bad_effect_surface", "let i:0 77\nfade i:0 i:0\n", {}, 1, "fade: 77 is neither 0"},
      {"scale_the_screen", "imgscale i:1 i:0 i:0 i:0 i:0\n", {}, 1, "imgscale: 0 is not an image"},
      {"scroll_no_image",
       "let i:0 77\nimgscroll i:0 i:0 i:0 i:0\n",
       {},
       1,
       "imgscroll: 77 is not an image"},
      {"endless",
       "loop: let i:0 1\nOP_GOTO @loop\n",
       {"--frame-budget", "5000"},
       1,
       "without presenting"},
      {"no_frame", "let i:0 1\n", {}, 0, "ended without presenting a frame"},
      {"bad_option", "present\n", {"--frames", "0"}, 2, "bad value for --frames"},
      {"unknown_option", "present\n", {"--bogus"}, 2, "unknown option --bogus"},
      {"bad_mouse", "present\n", {"--mouse", "1,2,3,4"}, 1, "is not x,y or x,y,buttons"},
      {"no_libraries", "present\n", {"--lib-dir", "/nonexistent"}, 1, "cannot load"},
      {"no_font_file", "font i:0 \"nowhere.crf\"\n", {}, 1, "font: no such file"},
      {"bad_font", "font i:0 \"bad.crf\"\n", {}, 1, "is not a font file that loads"},
      {"png_as_font", "font i:0 \"bad.png\"\n", {}, 1, "is not a font file that loads"},
      {"no_font",
       "let i:0 3\ntext i:0 i:1 i:1 \"a\" i:1 i:1\n",
       {},
       1,
       "text: 3 is not a font loaded by font"},
      {"no_font_width", "textwidth i:1 i:0 \"a\"\n", {}, 1, "textwidth: 0 is not a font"},
      {"bad_text_mode",
       "font i:0 \"font.crf\"\nlet i:1 3\ntext i:0 i:2 i:2 \"a\" i:2 i:1\n",
       {},
       1,
       "draw mode 3 is not 0, 1 or 2"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto dir = ov_e2e::Scratch(std::string("fail_") + r.name);
    { std::ofstream(dir / "bad.png") << "\x89PNG\r\n\x1a\nnot really"; }
    // A real font and the same file cut short inside its first character.
    const std::string font = ov_e2e::Slurp(Example("dejavu16.crf"));
    ASSERT_GT(font.size(), 300u);
    { std::ofstream(dir / "font.crf", std::ios::binary) << font; }
    { std::ofstream(dir / "bad.crf", std::ios::binary) << font.substr(0, 300); }
    const auto program = dir / "program.ovs";
    if (r.program) std::ofstream(program) << r.program;
    std::vector<std::string> args = {"--headless", "--out", (dir / "frames").string()};
    args.insert(args.end(), r.options.begin(), r.options.end());
    args.push_back(program.string());
    const auto run = ov_e2e::RunHost(args, dir);
    EXPECT_EQ(run.status, r.status) << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
  }
}

}  // namespace
