#include "tools/datalint/GameTable.h"

namespace datalint {

// Filled from the game's resource-id table once it is in the game library.
ResourceTable GameResourceTable()
{
    return ResourceTable{};
}

} // namespace datalint
