// Performing an action with real input and accessible actions.
#pragma once

#include "soak/actions.h"
#include "soak/agent.h"
#include "soak/layout.h"
#include "soak/x_side.h"

#include <X11/Xlib.h>

#include <ostream>
#include <string>

namespace morlaine::soak {

// Looks a control up again by role and name, in the layout as it is now.
const Control *Find(const Layout &l, const std::string &role, const std::string &name);

// Sends the action to the program's main window and its controls; an accessible action
// aimed at a control that is not showing is noted in the log.
void Perform(XSide &x, Agent &agent, const Layout &l, ::Window main, const Action &a,
             std::ostream &log);

} // namespace morlaine::soak
