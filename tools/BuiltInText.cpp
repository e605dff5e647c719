// built-in-text: renders the lines of text the saver draws in the canvas's face,
// as the face draws them at run time, and writes them as a C++ source that
// defines BuiltInLines() (platform/draw/BuiltInText.h). Run by the build.
//
//   built-in-text OUTPUT.cpp
//
// Exit status 1 with a message on stderr where the face cannot render a line.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/draw/Canvas.h"
#include "platform/draw/Face.h"
#include "render/Frame.h"

namespace {

struct TLine {
  std::string text;
  int pixels;
};

// The credit line (render/Frame.h).
const TLine kLines[] = {{std::string(kCreditText), FontPixelSize(kCreditPoints)}};

// The ink as rows of bits; the colour is the canvas's at run time.
void WriteLine(std::FILE* out, int index, const TLine& line, int& width, int& height) {
  SDL_Surface* glyphs = RenderLineFromFace(line.text, line.pixels, {255, 255, 255, 255});
  width = glyphs->w;
  height = glyphs->h;
  std::fprintf(out, "constexpr unsigned char kInk%d[] = {", index);
  for (int y = 0; y < glyphs->h; ++y) {
    const auto* row = static_cast<const Uint8*>(glyphs->pixels) + y * glyphs->pitch;
    std::fputs("\n   ", out);
    for (int x0 = 0; x0 < glyphs->w; x0 += 8) {
      unsigned byte = 0;
      for (int x = x0; x < x0 + 8; ++x) byte = byte << 1 | (x < glyphs->w && row[x] != 0 ? 1 : 0);
      std::fprintf(out, " 0x%02x,", byte);
    }
  }
  std::fputs("\n};\n", out);
  SDL_FreeSurface(glyphs);
}

// A C++ string literal of `text`, every byte outside printable ASCII escaped.
std::string Literal(const std::string& text) {
  std::string literal = "\"";
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      literal += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      literal += escaped;
    }
  }
  return literal + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: built-in-text OUTPUT.cpp\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  try {
    std::fputs(
        "// Made by built-in-text (tools/BuiltInText.cpp) as the build ran: the lines\n"
        "// of text the saver draws, in the canvas's face.\n"
        "#include \"platform/draw/BuiltInText.h\"\n\nnamespace {\n\n",
        out);
    std::string table;
    int index = 0;
    for (const TLine& line : kLines) {
      int width = 0;
      int height = 0;
      WriteLine(out, index, line, width, height);
      table += "    {" + Literal(line.text) + ", " + std::to_string(line.pixels) + ", " +
               std::to_string(width) + ", " + std::to_string(height) + ", kInk" +
               std::to_string(index) + "},\n";
      ++index;
    }
    std::fprintf(out,
                 "\nconstexpr TBuiltInLine kLines[] = {\n%s};\n\n}  // namespace\n\n"
                 "std::span<const TBuiltInLine> BuiltInLines() { return kLines; }\n",
                 table.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "built-in-text: %s\n", error.what());
    std::fclose(out);
    std::remove(argv[1]);
    return 1;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
