/*
 * Looks up a routine's name in RoutineTable; numbers outside it give an empty view.
 */
#include "engine/routines.h"

namespace morlaine {

std::string_view RoutineName(int routine) {
    if (routine < 0 || routine >= RoutineCount) {
        return {};
    }
    return RoutineTable[routine].Name;
}

} // namespace morlaine
