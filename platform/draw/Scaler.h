// TPictureScaler: shows a picture in an area of another size, as a monitor's
// scaler shows a mode that is not its own.
//
//   TPictureScaler scaler;
//   const std::vector<SDL_Rect>& changed = scaler.Update(picture, window, area, /*all=*/false);
//   // put `changed` on the screen
//
// Each target pixel is the average of the picture over the pixel's footprint
// (an area filter, up and down alike): a 1-pixel line of the picture stays
// visible at any scale, its spacing even, and at 1:1 every pixel is copied
// exactly. Picture and target are 32 bits a pixel; where their layouts differ,
// the scaled pixels pass through a converting copy.
//
// Only what changed since the last Update is scaled again: the picture is
// compared with a copy of the last one in tiles (TileCompare.h), and the
// target rectangles the changed tiles reach are returned. `all` (a new target, a new size)
// scales everything and returns the whole area. Where the caller knows what
// changed (`known`, picture rectangles: the back buffer's record), only that
// is scaled and nothing is read to find it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/draw/TileCompare.h"

class TPictureScaler {
 public:
  TPictureScaler() = default;
  ~TPictureScaler();
  TPictureScaler(const TPictureScaler&) = delete;
  TPictureScaler& operator=(const TPictureScaler&) = delete;

  const std::vector<SDL_Rect>& Update(const SDL_Surface* picture, SDL_Surface* target,
                                      const SDL_Rect& area, bool all,
                                      const std::vector<SDL_Rect>* known = nullptr);

  // Where a picture of w x h shows in a window of the given size: as large as
  // fits, its shape kept, centred (black bars where the shapes differ).
  static SDL_Rect Fit(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

  // A pixel's four bytes, one a lane, filtered at once (GCC's and Clang's
  // vector types: SSE2 or NEON, one instruction an operation).
  using TLanes = float __attribute__((vector_size(16)));

 private:
  // The taps of one axis: target pixel i averages picture pixels
  // first[i] .. first[i] + count[i] - 1 with weights summing to kOne.
  struct TAxis {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weight;  // count[i] of them for each i, in order
    std::vector<int> offset;    // where target pixel i's weights start
    // Where no target pixel reads more than two picture pixels (any larger
    // scale, and exactly half): pixel i reads pairFirst[i] and the next one,
    // with weights 256 - pairWeight[i] and pairWeight[i] in 256ths.
    bool pairs = false;
    std::vector<int> pairFirst;
    std::vector<std::uint16_t> pairWeight;
    // The same weights as the horizontal pass multiplies them: for pixel i,
    // four lanes of the left one's and four of the right one's, in 65536ths.
    std::vector<std::uint16_t> pairLanes;
    void Make(int from, int to);
    // The target pixels [begin, end) whose footprint meets picture pixels [from, to).
    void Reach(int from, int to, int& begin, int& end) const;
  };
  void Prepare(const SDL_Surface* picture, const SDL_Surface* target, const SDL_Rect& area);
  void Scale(const SDL_Surface* picture, SDL_Surface* out, const SDL_Rect& pictureRect,
             SDL_Point outOrigin);
  // SSE2 only (every x86-64), and called only there.
  void ScalePairs(const SDL_Surface* picture, SDL_Surface* out, int x0, int x1, int y0, int y1,
                  SDL_Point outOrigin);

  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int areaWidth_ = 0;
  int areaHeight_ = 0;
  Uint32 pictureFormat_ = 0;
  TAxis x_;
  TAxis y_;
  TChangedTiles tiles_;                 // the picture as last scaled, where compared
  std::vector<SDL_Rect> dirty_;         // picture rectangles changed since
  std::vector<SDL_Rect> changed_;       // target rectangles written
  std::vector<TLanes> columns_;         // one row's columns, filtered down
  std::vector<std::uint16_t> pairRow_;  // the same, for pairs: 16 bits a byte, in 256ths
  SDL_Surface* converted_ =
      nullptr;  // the area in the picture's layout, where the target's differs
};
