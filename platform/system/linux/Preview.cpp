#include "platform/Preview.h"

void TouchPreviewHost(int /*handle*/) {}
