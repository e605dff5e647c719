/*
 * Makes the ball bitmaps in two stages, first sizing them and setting their transparency, then
 * painting rings into them. The paint functions dereference the shared pointers unchecked, so
 * MakeSprites has to run before them and FreeSprites after the last use.
 */
#include "render/Sprites.h"

std::unique_ptr<TBitmap> RedSprite;
std::unique_ptr<TBitmap> GreenSprite;
std::unique_ptr<TBitmap> BlueSprite;

namespace {

std::unique_ptr<TBitmap> MakeSprite(bool twentyFourBits) {
  auto sprite = std::make_unique<TBitmap>();
  sprite->SetWidth(kSpriteSize);
  sprite->SetHeight(kSpriteSize);  // every pixel white now
  sprite->SetTransparent(true);
  sprite->SetTransparentColor(clWhite);
  if (twentyFourBits) sprite->SetPixelFormat(TPixelFormat::Bits24);
  return sprite;
}

enum class Channel { Red, Green, Blue };

void PaintRings(TBitmap& sprite, Channel channel, int rings) {
  TCanvas& canvas = sprite.Canvas();
  // With no fill, each larger ring leaves the smaller ones inside it visible.
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Width = 2;
  for (int i = 1; i <= rings; ++i) {
    // Ring 51 reaches 255 - 255 = 0, so 51 is the most rings the colour value allows. That ring
    // has r = 103 / 3 = 34 and a box from 16 to 101.
    const int value = 255 - 5 * i;
    canvas.Pen.Color = channel == Channel::Red     ? RGB(value, 0, 0)
                       : channel == Channel::Green ? RGB(0, value, 0)
                                                   : RGB(0, 0, value);
    const int r = (2 * i + 1) / 3;  // i / 1.5 to the nearest whole number
    canvas.Ellipse(50 - r, 50 - r, 50 + i, 50 + i);
  }
  canvas.Release();
}

}  // namespace

void MakeSprites() {
  RedSprite = MakeSprite(false);
  GreenSprite = MakeSprite(true);
  BlueSprite = MakeSprite(false);
}

// Red has one ring more than the others: its 51st ring is black, a dark rim.
void PaintRedSprite() { PaintRings(*RedSprite, Channel::Red, 51); }
void PaintGreenSprite() { PaintRings(*GreenSprite, Channel::Green, 50); }
void PaintBlueSprite() { PaintRings(*BlueSprite, Channel::Blue, 50); }

void MakeAndPaintSprites() {
  MakeSprites();
  PaintRedSprite();
  PaintGreenSprite();
  PaintBlueSprite();
}

void FreeSprites() {
  RedSprite.reset();
  GreenSprite.reset();
  BlueSprite.reset();
}
