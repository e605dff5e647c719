// Writing an image to an 8-bit RGB PNG file.
#pragma once

#include <SDL.h>

#include <string>

// Writes every pixel of `image` as RGB; returns false with `error` set on failure.
bool WritePng(const SDL_Surface* image, const std::string& path, std::string& error);
