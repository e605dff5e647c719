// TBufferPool: shared-memory buffers for one surface, never one the
// compositor still reads: get a free one, bring it up to date, attach it.
//
//   pool.Resize(width, height);          the window's layout changed: every
//                                        buffer stale, old sizes dropped as
//                                        new ones are needed
//   pool.NoteChanged(rects);             what changed since the last frame,
//                                        stale in every buffer
//   TBuffer* buffer = pool.Get();        nullptr while the compositor holds
//                                        every one (the frame is skipped)
//   ...copy buffer->stale in...; pool.Attach(surface, *buffer);
//
// Two buffers normally: the shown one and the next. New ones are black.
#pragma once

#include <SDL.h>
#include <sys/mman.h>
#include <wayland-client.h>

#include <memory>
#include <vector>

#include "platform/display/wayland/Connection.h"

struct TBuffer {
  wl_buffer* buffer = nullptr;
  void* memory = MAP_FAILED;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  bool busy = false;            // from its attach until the compositor releases it
  std::vector<SDL_Rect> stale;  // what changed since it was last filled

  std::uint8_t* Row(int y) const {
    return static_cast<std::uint8_t*>(memory) + static_cast<std::size_t>(y) * width * 4;
  }
};

class TBufferPool {
 public:
  explicit TBufferPool(std::shared_ptr<TWaylandConnection> connection)
      : connection_(std::move(connection)) {}
  ~TBufferPool();
  TBufferPool(const TBufferPool&) = delete;
  TBufferPool& operator=(const TBufferPool&) = delete;

  void Resize(int width, int height);
  void NoteChanged(const std::vector<SDL_Rect>& changed);
  // Throws EPlatformError when no memory can be had for a new one.
  TBuffer* Get();
  void Attach(wl_surface* surface, TBuffer& buffer);

  static void Released(void* buffer, wl_buffer*);

 private:
  void Drop(std::vector<std::unique_ptr<TBuffer>>::iterator buffer);

  std::shared_ptr<TWaylandConnection> connection_;
  std::vector<std::unique_ptr<TBuffer>> buffers_;
  int width_ = 0;
  int height_ = 0;
};
