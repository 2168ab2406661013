// The host's commands: the opcodes that VM_Execute hands back and the host
// performs by calling the libraries' exports. One list feeds the dispatch,
// the assembler's names, --help and the README's table.
#pragma once

#include <cstdint>
#include <string>

#include "vm/core/opcodes.h"

namespace ov_host {

// X(name, code, shape, handler, operands, what)
// shape: one letter an operand, as the assembler reads them: v a variable
// (its value is read, or a result written to it), c a constant word, s a
// text "...", n*v a count and that many variables. Colours are colour words
// 0x00RRGGBB; a mode is the rasteriser's: bit 0 outline, bit 1 filled, and
// mode & 0xFFF0 the ink (16 alpha, 32 half, 64 add, 128 subtract, 256 AND,
// 512 OR, 1024 XOR, 2048 multiply, 4096 reverse subtract; 0 copy).
#define OV_HOST_COMMANDS(X)                                                                     \
  X(end, 2000, "", End, "", "stops the program")                                                \
  X(let, 2001, "vc", Let, "v constant", "v = the constant (an integer, converted to v's type)") \
  X(print, 2002, "sn*v", Print, "\"text\" n v1 .. vn",                                          \
    "prints the text and the n values on one line of standard output")                          \
  X(cls, 2010, "v", Cls, "colour", "fills the current surface's viewport")                      \
  X(dot, 2011, "vvvv", Dot, "x y colour mode", "one pixel")                                     \
  X(point, 2012, "vvv", Point, "v x y", "v = the colour of a pixel (0 outside the viewport)")   \
  X(box, 2013, "vvvvvv", Box, "x1 y1 x2 y2 colour mode", "a box, outline (mode 1) or filled")   \
  X(shadebox, 2014, "vvvvvvvvv", ShadeBox, "x1 y1 x2 y2 c1 c2 c3 c4 mode",                      \
    "a filled box shaded between its corners' colours (top left, top right, bottom right, "     \
    "bottom left)")                                                                             \
  X(circle, 2015, "vvvvv", Circle, "x y r colour mode", "a circle, outline (mode 1) or filled") \
  X(ellipse, 2016, "vvvvvv", Ellipse, "x y rx ry colour mode",                                  \
    "an ellipse, outline (mode 1) or filled")                                                   \
  X(line, 2017, "vvvvvv", Line, "x1 y1 x2 y2 colour mode",                                      \
    "a line, both ends drawn; the ends are floats, clipped to the viewport")                    \
  X(viewport, 2018, "vvvv", Viewport, "x1 y1 x2 y2",                                            \
    "clips drawing on the current surface to the rectangle (right and bottom excluded)")        \
  X(target, 2019, "v", Target, "image", "draws on the image from now on; 0: on the screen")     \
  X(rgb, 2020, "vvvv", Rgb, "v r g b", "v = the colour word of r, g, b (0 to 255)")             \
  X(sin, 2021, "vv", Sin, "v degrees", "v = the sine of the angle")                             \
  X(cos, 2022, "vv", Cos, "v degrees", "v = the cosine of the angle")                           \
  X(imgnew, 2030, "vvv", ImageNew, "v width height",                                            \
    "v = a new black image in the screen's format")                                             \
  X(imgload, 2031, "vs", ImageLoad, "v \"file\"",                                               \
    "v = a new image from a PNG, BMP or TGA file (a path relative to the program's folder)")    \
  X(imgsize, 2032, "vvv", ImageSize, "w h image", "w, h = the image's width and height")        \
  X(imgfree, 2033, "v", ImageFree, "image", "deletes the image")                                \
  X(blit, 2034, "vvv", Blit, "image x y", "copies the image with its top left at (x, y)")       \
  X(mblit, 2035, "vvv", MaskedBlit, "image x y",                                                \
    "copies the image leaving out the pixels of its mask colour")                               \
  X(fxblit, 2036, "vvvvvvv", EffectBlit, "image x y blitMode fxMode fxColour fxSource",         \
    "copies the image through an effect on each pixel and fxColour (fxSource 0) or the blend "  \
    "surface (fxSource 1): fxMode 0x2000 multiply; 0x20 half, 0x40 add, 0x80 subtract, which "  \
    "with fxColour also change the image itself; 0 a plain blit in blitMode (1 masked)")        \
  X(mask, 2037, "vv", Mask, "image colour", "sets the image's mask colour (0 at creation)")     \
  X(present, 2040, "", Present, "",                                                             \
    "ends the frame: shows it in the window, or writes it as a PNG file")                       \
  X(timer, 2041, "v", TimerMs, "v",                                                             \
    "v = milliseconds since the start; with --fixed-ms, frames presented x that time")          \
  X(mouse, 2042, "vvv", Mouse, "x y buttons",                                                   \
    "reads the mouse: its position on the screen and its buttons (bit 0 left, bit 1 right, "    \
    "bit 2 middle)")                                                                            \
  X(title, 2043, "s", Title, "\"text\"", "sets the window's title")                             \
  X(closed, 2044, "v", Closed, "v",                                                             \
    "v = 1 when the window was asked to close (one request taken), else 0")                     \
  X(winpos, 2045, "vv", WindowPos, "x y", "moves the window's top left corner to (x, y)")       \
  X(winsize, 2046, "vv", WindowSize, "width height", "resizes the window")                      \
  X(cube, 2050, "vv", Cube, "v size",                                                           \
    "v = a new mesh: a cube of side 2 x size about the origin, each face a colour")             \
  X(meshdraw, 2051, "vvvvvv", MeshDraw, "mesh ax ay az distance mode",                          \
    "turns the mesh by the angles (degrees, about z, then y, then x), puts it distance in "     \
    "front of the eye, projects its faces that face the eye and fills them as triangles in "    \
    "mode's ink")                                                                               \
  X(font, 2060, "vs", FontLoad, "v \"file\"",                                                   \
    "v = a font from a font file (a path relative to the program's folder)")                    \
  X(text, 2061, "vvvsvv", DrawText, "font x y \"text\" colour mode",                            \
    "draws the text with its top left at (x, y); colour 0xAARRGGBB, its alpha scaling the "     \
    "glyphs' coverage (0xFF opaque); mode 0 writes the colour scaled by the coverage, 1 "       \
    "blends it over the surface, 2 over the font's backdrop colour")                            \
  X(textwidth, 2062, "vvs", MeasureText, "v font \"text\"",                                     \
    "v = the text's width in pixels, the sum of its characters' advances")                      \
  X(fade, 2070, "vv", Fade, "surface percent",                                                  \
    "scales every channel of the viewport's pixels by percent / 100 (surface 0: the screen, "   \
    "for every effect)")                                                                        \
  X(greyscale, 2071, "v", GreyScale, "surface",                                                 \
    "turns every pixel of the viewport to its grey (red, green, blue weighted 225, 723, 76)")   \
  X(mirror, 2072, "vvv", Mirror, "surface across down",                                         \
    "flips the viewport left to right (across 1), top to bottom (down 1) or both")              \
  X(rgbmask, 2073, "vvv", RgbMask, "surface colour mode",                                       \
    "a box over the whole viewport in the colour and mode: 258 (AND) keeps only the colour's "  \
    "bits, 514 (OR) sets them")                                                                 \
  X(phong, 2074, "vvvvvv", PhongMap, "surface cx cy colour intensity falloff",                  \
    "replaces every pixel by a spot of the colour around (cx, cy), cx counted from the "        \
    "viewport's left: the colour x (intensity - falloff x distance) / 255")                     \
  X(light, 2075, "vvvvv", Light, "surface cx cy intensity falloff",                             \
    "scales every pixel by the same spot's (intensity - falloff x distance) / 255, black "      \
    "where that is 0 or less")                                                                  \
  X(blur, 2076, "vv", Blur, "surface divisor",                                                  \
    "3 x 3 blur wrapping around the viewport's edges: each channel the sum of nine pixels / "   \
    "divisor (9 averages, less brightens)")                                                     \
  X(imgscale, 2077, "vvvvv", ImageScale, "v image sx sy mode",                                  \
    "resizes the image, by the factors with mode 0, else to sx x sy pixels (at most 4000 a "    \
    "side); v = 1, or 0 when it was not resized")                                               \
  X(imgscroll, 2078, "vvvv", ImageScroll, "image dx dy mode",                                   \
    "moves the image's picture by (dx, dy) with wrap-around; mode 1 keeps the pixels under "    \
    "its mask colour")

// The commands' codes, as CMD_<name>.
enum : int32_t {
// Only the name and the code are used here; the other four columns are accepted and dropped, so
// the handlers need no declaration where this header is included. The row for rgb becomes `CMD_rgb
// = 2020,` and the comma it leaves after the last row is allowed in an enum. Because the name is
// pasted with ## and not expanded first, a macro that happens to share a command's name cannot
// change the constant. A column added to the list has to be added to this parameter list, to the
// opcode table's below and to those of any other user of the list.
#define OV_HOST_COMMAND_CODE(name, code, shape, handler, operands, what) CMD_##name = code,
  // Each row carries its code explicitly, so rows can be moved or inserted without renumbering the
  // others, and programs already assembled keep their meaning. The compiler refuses a repeated
  // name here but accepts a repeated code, so a new row must take a number that no other row has;
  // there are gaps to use, such as 2003 to 2009 and 2023 to 2029. The shape must also agree with
  // the operand names and with the handler: circle has five letters for x, y, r, colour and mode,
  // and print's "sn*v" is a text, a count and that many variables.
  OV_HOST_COMMANDS(OV_HOST_COMMAND_CODE)
#undef OV_HOST_COMMAND_CODE
};

// The commands as extra opcodes for the assembler and the decoder.
inline constexpr ovm::OpcodeInfo kCommandOpcodes[] = {
#define OV_HOST_COMMAND_OPCODE(name, code, shape, handler, operands, what) \
  {#name, code, shape, false},
    OV_HOST_COMMANDS(OV_HOST_COMMAND_OPCODE)
#undef OV_HOST_COMMAND_OPCODE
};

// Host command codes must not be core opcodes.
constexpr bool CommandsApartFromCore() {
  // Looks up each command's code in the core set and stops at the first one found there. Only the
  // numbers are compared, not the names. The table is built from the same list as the enum, so a
  // new row is covered without any change here. The loop runs inside a static_assert, so
  // FindOpcode has to stay usable in constant expressions; if it stopped being constexpr, this
  // header would no longer compile.
  for (const ovm::OpcodeInfo& c : kCommandOpcodes)
    if (ovm::FindOpcode(c.code) != nullptr) return false;
  // Reached only when FindOpcode returned null for every row, which means that a number from the
  // command table can never also name a core instruction. A lookup can then try the two tables in
  // either order and get the same answer.
  return true;
}
// Checked while compiling, in every source file that includes this header, so a clash stops the
// build and does not show up as a program running the wrong instruction. It can be set off from
// either side: by a command row that takes a core number, or by a new core opcode that takes a
// number already in the list. The cure is to move whichever of the two is not yet used by
// assembled programs.
static_assert(CommandsApartFromCore(), "a host command code is a core opcode");

// One row of --help: the head, then the text from `column` on, wrapped at
// 100 characters with the continuation lines under the text.
std::string HelpRow(const std::string& head, const std::string& text, std::size_t column);

// The command table for --help: one row a command.
std::string CommandListing();
// The same table in Markdown, for the README.
std::string CommandMarkdown();

}  // namespace ov_host
