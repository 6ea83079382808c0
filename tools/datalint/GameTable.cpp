/*
 * Builds the checks' name table by asking the game for each id in turn, so a name's index is its
 * id.
 */
#include "tools/datalint/GameTable.h"

#include "game/base/ResourceIds.h"

namespace datalint {

ResourceTable GameResourceTable()
{
    ResourceTable table;
    for (int id = 0; id < RESOURCE_ID_MAX; ++id)
        table.names.push_back(GetResourceName(id));
    return table;
}

} // namespace datalint
