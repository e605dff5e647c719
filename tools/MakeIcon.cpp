// Writes the program icon (res/Icon.cpp) as a Windows .ico file: one 32 x 32
// image, 32 bits a pixel with its alpha, and the 1-bit mask older readers want.
// A build tool of the Windows build, run on the build machine.
//
//   make-icon OUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

#include "res/Icon.h"

namespace {

void Put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make-icon OUT.ico\n", stderr);
    return 2;
  }
  const std::vector<std::uint32_t> pixels = MakeIcon();
  constexpr int kSize = kIconSize;
  constexpr std::uint32_t kMaskRow = ((kSize + 31) / 32) * 4;  // bytes, padded to 32 bits
  constexpr std::uint32_t kImageBytes = 40 + kSize * kSize * 4 + kMaskRow * kSize;
  std::vector<unsigned char> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(0);  // no palette
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, kImageBytes);
  Put32(out, 6 + 16);  // where the image starts
  // The image: a bitmap header whose height counts the colour and the mask rows.
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, 2 * kSize);
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);  // no compression, sizes and colours left to readers
  for (int y = kSize - 1; y >= 0; --y) {      // bottom row first
    for (int x = 0; x < kSize; ++x) Put32(out, pixels[y * kSize + x]);  // BGRA in memory
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (std::uint32_t byte = 0; byte < kMaskRow; ++byte) {
      unsigned char bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = static_cast<int>(byte) * 8 + bit;
        if (x < kSize && (pixels[y * kSize + x] >> 24) == 0) bits |= 0x80 >> bit;  // clear
      }
      out.push_back(bits);
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
