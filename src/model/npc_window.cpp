/*
 * Checks and converts window kind codes; a refused code leaves the output untouched.
 */
#include "model/npc_window.h"

bool NpcWindow::kind_of_wire_code(int code, Kind& out) {
    if (code < int(Kind::TRAVEL) || code > int(Kind::MISSION)) return false;
    out = Kind(code);
    return true;
}
