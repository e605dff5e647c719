// The module description, kept in the executable in a section of its own:
// once as 8-bit text and once as UTF-16 little-endian, each zero-terminated,
// so tools that look for either encoding find it.
#include <bit>

static_assert(std::endian::native == std::endian::little,
              "the UTF-16 copy is stored in the machine's byte order, which must be little-endian");

extern "C" {
[[gnu::used, gnu::section(".zorvane.description")]] const char zorvane_description[] =
    "VEVEVEZ <Zorvane Screensaver>";
[[gnu::used, gnu::section(".zorvane.description")]] const char16_t zorvane_description_utf16[] =
    u"VEVEVEZ <Zorvane Screensaver>";
}
