// libzorvane-surface.so: what SDL 2.26's Wayland driver takes for a Vulkan
// loader, so that it makes our windows plain Wayland surfaces. That driver
// makes every window that is not a Vulkan one an OpenGL one, which loads EGL
// and, on a machine without a GPU, Mesa's software renderer and LLVM: some
// 60 MB resident and 200 MB of address space for windows that only ever get
// shared-memory buffers (SDL 2.30 no longer does this). Loaded through
// SDL_Vulkan_LoadLibrary, it answers the one question SDL asks of a loader
// (does the instance offer surfaces on Wayland?) and nothing else: no
// instance can be made, and nothing of ours asks for one.
#include <cstdint>
#include <cstring>

namespace {

// Vulkan's own layouts and values, for the two calls SDL makes.
struct ExtensionProperties {
  char extensionName[256];
  std::uint32_t specVersion;
};
constexpr int kSuccess = 0;
constexpr int kIncomplete = 5;
constexpr int kLayerNotPresent = -6;

const ExtensionProperties kOffered[] = {{"VK_KHR_surface", 25}, {"VK_KHR_wayland_surface", 6}};
constexpr std::uint32_t kCount = sizeof kOffered / sizeof kOffered[0];

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int vkEnumerateInstanceExtensionProperties(
    const char* layer, std::uint32_t* count, ExtensionProperties* properties) {
  if (layer != nullptr) return kLayerNotPresent;
  if (properties == nullptr) {
    *count = kCount;
    return kSuccess;
  }
  const std::uint32_t given = *count < kCount ? *count : kCount;
  std::memcpy(properties, kOffered, given * sizeof(ExtensionProperties));
  *count = given;
  return given < kCount ? kIncomplete : kSuccess;
}

using Function = void (*)();

__attribute__((visibility("default"))) Function vkGetInstanceProcAddr(void* instance,
                                                                      const char* name) {
  if (instance == nullptr && name != nullptr &&
      std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0) {
    return reinterpret_cast<Function>(&vkEnumerateInstanceExtensionProperties);
  }
  return nullptr;
}

}  // extern "C"
