/*
 * Hands out shared-memory frame buffers for a Wayland surface and keeps, for each, the rectangles
 * in which it lags behind the picture. Get makes and matches buffers by the size Resize sets.
 * NoteChanged adds every change to all buffers, so one that sat out several frames still knows
 * what it missed. Attach marks a buffer busy, and the compositor's release event, through
 * Released, makes it available to Get again.
 */
#include "platform/display/wayland/BufferPool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/Errors.h"

namespace {
constexpr wl_buffer_listener kBufferListener{TBufferPool::Released};
constexpr int kMostBuffers = 4;          // two normally: the shown one and the next
constexpr std::size_t kMostStale = 256;  // then the whole buffer is copied: as cheap
}  // namespace

TBufferPool::~TBufferPool() {
  while (!buffers_.empty()) Drop(buffers_.begin());
}

void TBufferPool::Released(void* buffer, wl_buffer*) {
  static_cast<TBuffer*>(buffer)->busy = false;
}

void TBufferPool::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  // Buffers of the old size stay in the pool; should that size come back, they can be used again,
  // wholly stale.
  for (const auto& buffer : buffers_) buffer->stale.assign(1, SDL_Rect{0, 0, width, height});
}

void TBufferPool::NoteChanged(const std::vector<SDL_Rect>& changed) {
  for (const auto& buffer : buffers_) {
    // With 250 rectangles listed and 10 more coming, 260 passes 256 and one whole-buffer rectangle
    // replaces them.
    if (buffer->stale.size() + changed.size() > kMostStale) {
      buffer->stale.assign(1, SDL_Rect{0, 0, buffer->width, buffer->height});
    } else if (!(buffer->stale.size() == 1 && buffer->stale[0].w == buffer->width &&
                 buffer->stale[0].h == buffer->height)) {
      buffer->stale.insert(buffer->stale.end(), changed.begin(), changed.end());
    }
  }
}

// One the compositor does not hold, of the size laid out; a new one only when
// the releases that came meanwhile leave none.
TBuffer* TBufferPool::Get() {
  const auto free = [this] {
    return std::find_if(buffers_.begin(), buffers_.end(), [this](const auto& b) {
      return !b->busy && b->width == width_ && b->height == height_;
    });
  };
  auto found = free();
  if (found == buffers_.end()) {
    connection_->Dispatch(0);
    found = free();
  }
  if (found != buffers_.end()) return found->get();
  if (static_cast<int>(buffers_.size()) >= kMostBuffers) {
    // All taken, or of a size the window had before: the oldest of another
    // size goes; otherwise the frame waits.
    const auto stale = std::find_if(buffers_.begin(), buffers_.end(), [this](const auto& b) {
      return b->width != width_ || b->height != height_;
    });
    // Null means every buffer has the current size and is still busy.
    if (stale == buffers_.end()) return nullptr;
    Drop(stale);
  }
  auto buffer = std::make_unique<TBuffer>();
  buffer->width = width_;
  buffer->height = height_;
  // Four bytes a pixel, rows without padding: 800 x 600 takes 1,920,000 bytes.
  buffer->size =
      static_cast<std::size_t>(buffer->width) * static_cast<std::size_t>(buffer->height) * 4;
  const int fd = memfd_create("zorvane-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(buffer->size)) != 0) {
    if (fd >= 0) close(fd);
    throw EPlatformError(std::string("cannot make a frame buffer: ") + std::strerror(errno));
  }
  buffer->memory = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer->memory == MAP_FAILED) {
    close(fd);
    throw EPlatformError(std::string("cannot map a frame buffer: ") + std::strerror(errno));
  }
  wl_shm_pool* pool =
      wl_shm_create_pool(connection_->Shm(), fd, static_cast<std::int32_t>(buffer->size));
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, buffer->width, buffer->height,
                                             buffer->width * 4, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive for the compositor, and our mapping outlives the
  // descriptor, so both can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  // The listener keeps this raw address, which stays valid as the vector grows because the vector
  // holds pointers.
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
  buffer->stale.assign(1, SDL_Rect{0, 0, buffer->width, buffer->height});
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void TBufferPool::Attach(wl_surface* surface, TBuffer& buffer) {
  wl_surface_attach(surface, buffer.buffer, 0, 0);
  buffer.busy = true;
}

void TBufferPool::Drop(std::vector<std::unique_ptr<TBuffer>>::iterator buffer) {
  wl_buffer_destroy((*buffer)->buffer);
  munmap((*buffer)->memory, (*buffer)->size);
  buffers_.erase(buffer);
}
