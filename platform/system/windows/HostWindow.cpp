// Windows hosts a preview through /p HWND on the command line, never through
// the environment: no host window here.
#include "platform/system/HostWindow.h"

unsigned long HostWindowFromEnvironment(std::string& /*error*/) { return 0; }
