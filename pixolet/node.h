// The node's records and routines as the host calls them.
//
// The header record, the entry table and the exported functions are declared
// once for host and node alike (platform/lvhost/cin_node.h), so the host calls
// each routine through the type the node defines it with.
#pragma once

#include <cstdint>

#include "pixolet/lv_types.h"
#include "platform/lvhost/cin_node.h"

namespace pixolet {

using NodeEntryTable = lvhost::NodeEntryTable;
using NodeHeader = lvhost::NodeHeader;

// Turns the stored bitmap in `input` into the pixel array (rows, columns, the
// bytes as stored) and the colour table (256 palette entries as u32).
MgErr NodeRun(UHandle input, UHandle pixels, UHandle colours);
MgErr NodeLoad(void* instance_data);
// Property 0 (reentrancy): writes 1, the node being reentrant.
MgErr NodeProperties(std::int32_t code, std::int32_t* value);

}  // namespace pixolet
