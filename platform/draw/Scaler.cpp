#include "platform/draw/Scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Weights are counted in 4096ths, exactly, and summed as floats in the
// filter (SSE2 multiplies floats in one instruction, 32-bit integers not).
constexpr std::uint32_t kOne = 4096;

const std::uint32_t* Row(const SDL_Surface* surface, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

// A pixel's bytes into the lanes, and back (rounded; never outside 0..255).
#if defined(__SSE2__)
TPictureScaler::TLanes Bytes(std::uint32_t pixel) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

std::uint32_t Pixel(TPictureScaler::TLanes lanes) {
  const __m128i words = _mm_cvttps_epi32(lanes + 0.5F);
  const __m128i halves = _mm_packs_epi32(words, words);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
}
#else
using TWords = std::int32_t __attribute__((vector_size(16)));

TPictureScaler::TLanes Bytes(std::uint32_t pixel) {
  const TWords bytes{
      static_cast<std::int32_t>(pixel & 0xFF), static_cast<std::int32_t>((pixel >> 8) & 0xFF),
      static_cast<std::int32_t>((pixel >> 16) & 0xFF), static_cast<std::int32_t>(pixel >> 24)};
  return __builtin_convertvector(bytes, TPictureScaler::TLanes);
}

std::uint32_t Pixel(TPictureScaler::TLanes lanes) {
  const TWords words = __builtin_convertvector(lanes + 0.5F, TWords);
  return static_cast<std::uint32_t>(words[0]) | (static_cast<std::uint32_t>(words[1]) << 8) |
         (static_cast<std::uint32_t>(words[2]) << 16) |
         (static_cast<std::uint32_t>(words[3]) << 24);
}
#endif

std::uint32_t* Row(SDL_Surface* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

}  // namespace

TPictureScaler::~TPictureScaler() { SDL_FreeSurface(converted_); }

SDL_Rect TPictureScaler::Fit(int pictureWidth, int pictureHeight, int windowWidth,
                             int windowHeight) {
  int width = windowWidth;
  int height = windowHeight;
  if (static_cast<long long>(windowWidth) * pictureHeight <=
      static_cast<long long>(windowHeight) * pictureWidth) {
    height = static_cast<int>(static_cast<long long>(windowWidth) * pictureHeight / pictureWidth);
  } else {
    width = static_cast<int>(static_cast<long long>(windowHeight) * pictureWidth / pictureHeight);
  }
  width = std::max(1, width);
  height = std::max(1, height);
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// Target pixel i covers [i * from / to, (i + 1) * from / to) of the picture;
// in units of 1 / to of a picture pixel that is [i * from, (i + 1) * from), and
// picture pixel s is [s * to, (s + 1) * to). Each overlap, over the footprint,
// is a weight; the rounding's remainder goes to the largest.
void TPictureScaler::TAxis::Make(int from, int to) {
  first.assign(static_cast<std::size_t>(to), 0);
  count.assign(static_cast<std::size_t>(to), 0);
  offset.assign(static_cast<std::size_t>(to), 0);
  weight.clear();
  std::vector<std::uint32_t> counted;
  for (int i = 0; i < to; ++i) {
    const long long begin = static_cast<long long>(i) * from;
    const long long end = begin + from;
    const int s0 = static_cast<int>(begin / to);
    const int s1 = static_cast<int>((end - 1) / to);
    first[i] = s0;
    count[i] = s1 - s0 + 1;
    offset[i] = static_cast<int>(weight.size());
    counted.clear();
    std::uint32_t sum = 0;
    std::size_t largest = 0;
    long long largestOverlap = -1;
    for (int s = s0; s <= s1; ++s) {
      const long long overlap = std::min(end, static_cast<long long>(s + 1) * to) -
                                std::max(begin, static_cast<long long>(s) * to);
      const auto w = static_cast<std::uint32_t>(overlap * kOne / from);
      if (overlap > largestOverlap) {
        largestOverlap = overlap;
        largest = counted.size();
      }
      counted.push_back(w);
      sum += w;
    }
    counted[largest] += kOne - sum;
    for (const std::uint32_t w : counted) weight.push_back(static_cast<float>(w) / kOne);
  }
  pairs = from >= 2 && *std::max_element(count.begin(), count.end()) <= 2;
  pairFirst.assign(static_cast<std::size_t>(to), 0);
  pairWeight.assign(static_cast<std::size_t>(to), 0);
  pairLanes.assign(pairs ? static_cast<std::size_t>(to) * 8 : 0, 0);
  for (int i = 0; pairs && i < to; ++i) {
    // The second weight, rounded to 256ths; a single pixel at the last place
    // reads it as the second of a pair.
    const float second = count[i] == 2 ? weight[offset[i] + 1] : 0.0F;
    pairFirst[i] = first[i];
    // Never negative: adding a half rounds it (and must stay as it is, or
    // the weights and every scaled pixel with them would change).
    pairWeight[i] =
        static_cast<std::uint16_t>(second * 256.0F + 0.5F);  // NOLINT(bugprone-incorrect-roundings)
    if (pairFirst[i] == from - 1) {
      pairFirst[i] = from - 2;
      pairWeight[i] = 256;
    }
    // 256 as 65535, which loses less than one 256th before rounding.
    const int right = pairWeight[i];
    const auto lanes = [](int w) { return static_cast<std::uint16_t>(w >= 256 ? 65535 : w << 8); };
    std::fill_n(&pairLanes[static_cast<std::size_t>(i) * 8], 4, lanes(256 - right));
    std::fill_n(&pairLanes[static_cast<std::size_t>(i) * 8 + 4], 4, lanes(right));
  }
}

void TPictureScaler::TAxis::Reach(int from, int to, int& begin, int& end) const {
  // Both ends of the taps only grow with i.
  int lo = 0;
  int hi = static_cast<int>(first.size());
  while (lo < hi) {  // the first target pixel whose last tap is at or past `from`
    const int mid = (lo + hi) / 2;
    if (first[mid] + count[mid] - 1 < from) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  begin = lo;
  hi = static_cast<int>(first.size());
  while (lo < hi) {  // the first one whose first tap is at or past `to`
    const int mid = (lo + hi) / 2;
    if (first[mid] < to) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  end = lo;
}

void TPictureScaler::Prepare(const SDL_Surface* picture, const SDL_Surface* target,
                             const SDL_Rect& area) {
  if (picture->w != pictureWidth_ || area.w != areaWidth_) x_.Make(picture->w, area.w);
  if (picture->h != pictureHeight_ || area.h != areaHeight_) y_.Make(picture->h, area.h);
  pictureWidth_ = picture->w;
  pictureHeight_ = picture->h;
  areaWidth_ = area.w;
  areaHeight_ = area.h;
  pictureFormat_ = picture->format->format;
  const bool sameLayout = target->format->format == pictureFormat_;
  if (sameLayout || (converted_ != nullptr && converted_->w == area.w && converted_->h == area.h &&
                     converted_->format->format == pictureFormat_)) {
    if (sameLayout) {
      SDL_FreeSurface(converted_);
      converted_ = nullptr;
    }
    return;
  }
  SDL_FreeSurface(converted_);
  converted_ = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, pictureFormat_);
  if (converted_ != nullptr) SDL_SetSurfaceBlendMode(converted_, SDL_BLENDMODE_NONE);
}

// Down the rows first, into one filtered row of the columns the target pixels
// read, then along it. All four bytes of a pixel are filtered alike, whatever
// channel each holds, four lanes at a time.
void TPictureScaler::Scale(const SDL_Surface* picture, SDL_Surface* out,
                           const SDL_Rect& pictureRect, SDL_Point outOrigin) {
  int x0 = 0;
  int x1 = 0;
  int y0 = 0;
  int y1 = 0;
  x_.Reach(pictureRect.x, pictureRect.x + pictureRect.w, x0, x1);
  y_.Reach(pictureRect.y, pictureRect.y + pictureRect.h, y0, y1);
  if (x0 >= x1 || y0 >= y1) return;
  if (picture->w == areaWidth_ && picture->h == areaHeight_) {  // 1:1: a copy
    for (int y = y0; y < y1; ++y) {
      std::memcpy(Row(out, outOrigin.y + y) + outOrigin.x + x0, Row(picture, y) + x0,
                  static_cast<std::size_t>(x1 - x0) * 4);
    }
    changed_.push_back({x0, y0, x1 - x0, y1 - y0});
    return;
  }
#if defined(__SSE2__)
  if (x_.pairs && y_.pairs) {
    ScalePairs(picture, out, x0, x1, y0, y1, outOrigin);
    changed_.push_back({x0, y0, x1 - x0, y1 - y0});
    return;
  }
#endif
  const int s0 = x_.first[x0];
  const int s1 = x_.first[x1 - 1] + x_.count[x1 - 1];
  columns_.resize(static_cast<std::size_t>(s1 - s0));
  for (int ty = y0; ty < y1; ++ty) {
    const float* wy = &y_.weight[y_.offset[ty]];
    const std::uint32_t* row = Row(picture, y_.first[ty]) + s0;
    for (int s = 0; s < s1 - s0; ++s) columns_[s] = Bytes(row[s]) * wy[0];
    for (int k = 1; k < y_.count[ty]; ++k) {
      row = Row(picture, y_.first[ty] + k) + s0;
      const float w = wy[k];
      for (int s = 0; s < s1 - s0; ++s) columns_[s] += Bytes(row[s]) * w;
    }
    std::uint32_t* target = Row(out, outOrigin.y + ty) + outOrigin.x;
    for (int tx = x0; tx < x1; ++tx) {
      const float* wx = &x_.weight[x_.offset[tx]];
      const TLanes* column = &columns_[static_cast<std::size_t>(x_.first[tx] - s0)];
      TLanes sum = column[0] * wx[0];
      for (int k = 1; k < x_.count[tx]; ++k) sum += column[k] * wx[k];
      target[tx] = Pixel(sum);
    }
  }
  changed_.push_back({x0, y0, x1 - x0, y1 - y0});
}

#if defined(__SSE2__)
// Two picture pixels to a target pixel at most, each way: in 16-bit lanes,
// eight bytes (two pixels) an instruction. Rows are blended first (weights in
// 256ths: a byte times 256 at most fills 16 bits), then each target pixel
// blends its pair of columns (the high half of a 16 x 16-bit product: the
// weight goes in as 256ths of 65536, 256 as 65535, which loses less than one
// 256th before rounding).
void TPictureScaler::ScalePairs(const SDL_Surface* picture, SDL_Surface* out, int x0, int x1,
                                int y0, int y1, SDL_Point outOrigin) {
  const int s0 = x_.pairFirst[x0];
  const int s1 = x_.pairFirst[x1 - 1] + 2;
  pairRow_.resize(static_cast<std::size_t>(s1 - s0) * 4 + 8);
  const __m128i zero = _mm_setzero_si128();
  for (int ty = y0; ty < y1; ++ty) {
    const std::uint32_t* top = Row(picture, y_.pairFirst[ty]) + s0;
    const std::uint32_t* bottom = Row(picture, y_.pairFirst[ty] + 1) + s0;
    const auto lower = static_cast<short>(y_.pairWeight[ty]);
    const __m128i wTop = _mm_set1_epi16(static_cast<short>(256 - lower));
    const __m128i wBottom = _mm_set1_epi16(lower);
    std::uint16_t* blended = pairRow_.data();
    int s = 0;
    for (; s + 2 <= s1 - s0; s += 2) {
      const __m128i a =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + s)), zero);
      const __m128i b =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + s)), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + s * 4),
                       _mm_add_epi16(_mm_mullo_epi16(a, wTop), _mm_mullo_epi16(b, wBottom)));
    }
    for (; s < s1 - s0; ++s) {
      for (int c = 0; c < 4; ++c) {
        blended[s * 4 + c] = static_cast<std::uint16_t>(
            ((top[s] >> (8 * c)) & 0xFF) * (256 - lower) + ((bottom[s] >> (8 * c)) & 0xFF) * lower);
      }
    }
    std::uint32_t* target = Row(out, outOrigin.y + ty) + outOrigin.x;
    const __m128i half = _mm_set1_epi16(128);
    // Each target pixel: its pair of blended columns times its weights, the
    // two halves added; two target pixels are rounded and packed at once.
    const auto weighed = [&](int tx) {
      const __m128i pair =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + (x_.pairFirst[tx] - s0) * 4));
      const __m128i weights =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(&x_.pairLanes[tx * 8]));
      const __m128i parts = _mm_mulhi_epu16(pair, weights);
      return _mm_add_epi16(parts, _mm_srli_si128(parts, 8));  // the low four lanes
    };
    int tx = x0;
    for (; tx + 2 <= x1; tx += 2) {
      const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(weighed(tx), weighed(tx + 1)), half);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(target + tx),
                       _mm_packus_epi16(_mm_srli_epi16(sums, 8), zero));
    }
    if (tx < x1) {
      const __m128i sum = _mm_add_epi16(weighed(tx), half);
      target[tx] = static_cast<std::uint32_t>(
          _mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 8), zero)));
    }
  }
}
#endif

const std::vector<SDL_Rect>& TPictureScaler::Update(const SDL_Surface* picture, SDL_Surface* target,
                                                    const SDL_Rect& area, bool all,
                                                    const std::vector<SDL_Rect>* known) {
  changed_.clear();
  if (picture->format->BytesPerPixel != 4 || target->format->BytesPerPixel != 4 || area.w <= 0 ||
      area.h <= 0) {
    return changed_;
  }
  const bool resized = picture->w != pictureWidth_ || picture->h != pictureHeight_ ||
                       area.w != areaWidth_ || area.h != areaHeight_ ||
                       picture->format->format != pictureFormat_;
  Prepare(picture, target, area);
  if (target->format->format != pictureFormat_ && converted_ == nullptr) return changed_;
  if (known != nullptr && !all && !resized) {
    // The copy kept for comparing is not kept up to date meanwhile: the next
    // update that compares scales everything.
    tiles_.Forget();
    dirty_.clear();
    const SDL_Rect whole{0, 0, picture->w, picture->h};
    for (const SDL_Rect& rect : *known) {
      SDL_Rect inside;
      if (SDL_IntersectRect(&rect, &whole, &inside)) dirty_.push_back(inside);
    }
  } else {
    dirty_ = tiles_.Find(picture, all || resized);
  }
  const bool direct = converted_ == nullptr;
  SDL_Surface* out = direct ? target : converted_;
  const SDL_Point origin = direct ? SDL_Point{area.x, area.y} : SDL_Point{0, 0};
  for (const SDL_Rect& rect : dirty_) Scale(picture, out, rect, origin);
  for (SDL_Rect& rect : changed_) {
    if (!direct) {
      SDL_Rect to{area.x + rect.x, area.y + rect.y, rect.w, rect.h};
      SDL_BlitSurface(converted_, &rect, target, &to);
    }
    rect.x += area.x;
    rect.y += area.y;
  }
  return changed_;
}
