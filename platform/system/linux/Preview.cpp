/*
 * Touching a preview host does nothing here, whatever the handle.
 */
#include "platform/system/Preview.h"

void TouchPreviewHost(int /*handle*/) {}
