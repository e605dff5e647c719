// One saver a session on Windows: a named mutex in the session's own
// namespace, held for the life of the process.
#pragma once

// As TBackend::claimDisplay.
bool ClaimSessionMutex(const char* name);
