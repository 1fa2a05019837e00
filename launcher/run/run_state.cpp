#include "launcher/run/run_state.h"

namespace launcher {

RunState state;

}  // namespace launcher
