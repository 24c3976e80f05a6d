#pragma once

// Test-only switches of Connection; the program never sets them.
//
//   setCopyInSentHookForTesting(hook)
//       hook runs inside every Connection::copyIn and copyInBinary once all the rows are
//       handed to libpq and before the COPY is ended, so that a test can break the connection
//       or act from another one while a COPY is under way. An empty hook removes it.

#include <functional>

void setCopyInSentHookForTesting(std::function<void()> hook);
