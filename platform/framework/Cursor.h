// The cursor display count: the cursor shows only while the count is 0 or more.
//
// ShowCursor(true) raises the count by one, ShowCursor(false) lowers it by one;
// each returns the new count. The count starts at 0 (cursor shown).
#pragma once

int ShowCursor(bool show);

// Test seam: put the count back to its start value and show the cursor.
void ResetCursorCount();
