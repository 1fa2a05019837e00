// Run after every test program of a session (CTest's cleanup of the fixture
// they all require): is the session's Wine server still the one the session
// started? A wineserver that crashes takes with it every program connected
// to it, and `wine` may report such a program as having ended with 0, so a
// case cut off in the middle would pass unseen; the programs started after
// the crash run against a new server. The keeper's window lives exactly as
// long as the first server.
#include <windows.h>

#include <stdio.h>

int main() {
  if (FindWindowA("MirvoTestKeeper", nullptr) != nullptr) return 0;
  printf("The session's Wine server went down during the run (\"wineserver crashed\" above, or "
         "\"write: Bad file descriptor\"): the keeper started with it is gone. The programs "
         "running at that moment were cut off, whatever their exit code: run the tests again.\n");
  return 1;
}
