#include "launcher/launcher_state.h"

namespace launcher {

HMODULE module = nullptr;
UINT distributiveMessage = 0;
// A static object: constructed with an empty tree and tempDrive -1 before the
// entry runs; its destructor, registered with the runtime's exit handlers,
// releases the tree when the process ends.
Distributive root;

}  // namespace launcher
