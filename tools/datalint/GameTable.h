// The game's resource-id table as the checks want it.
#pragma once

#include "tools/datalint/Datalint.h"

namespace datalint {

// Every resource id's name, by id, from the game's own table.
ResourceTable GameResourceTable();

} // namespace datalint
