/*
 * Supplies an empty list, so RenderLine always uses the font library.
 */
#include "platform/draw/BuiltInText.h"

std::span<const TBuiltInLine> BuiltInLines() { return {}; }
