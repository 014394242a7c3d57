// The code-interface-node contract between a host and a node library: the
// header record, the entry table and the two exported functions. Host and node
// both compile against this one declaration, so the host calls each routine
// through exactly the type the node defined it with.
//
//   header (NodeHeader): five words in this order: 0, 0, the characters "CIN ",
//   the number 4, and the entry table's address. On a 64-bit build the last
//   word is pointer-sized (offset 16, 24 bytes in all); on a 32-bit build it is
//   the fifth 32-bit word.
//
//   entry table (NodeEntryTable), by slot:
//     0, 1, 2, 6  routines without arguments
//     3           run: (input string, first output array, second output array)
//     4           load: (instance data)
//     5           a routine with one argument
//     7           properties: (property code, out int32)
//
// A node library exports GetLVSBHeader, and SetLVRTModule to be told in which
// module to look up manager functions. Header only: a node includes it as it
// would include the host's own declarations, and links nothing of the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lvhost/cin_types.h"
#include "platform/win/kernel/windef.h"

namespace lvhost {

using NodeEmptyRoutine = MgErr (*)();
using NodeArgumentRoutine = MgErr (*)(void* argument);
using NodeRunRoutine = MgErr (*)(UHandle input, UHandle first_output, UHandle second_output);
using NodePropertiesRoutine = MgErr (*)(std::int32_t code, std::int32_t* value);

struct NodeEntryTable {
  NodeEmptyRoutine slot0;
  NodeEmptyRoutine slot1;
  NodeEmptyRoutine slot2;
  NodeRunRoutine run;        // slot 3
  NodeArgumentRoutine load;  // slot 4
  NodeArgumentRoutine slot5;
  NodeEmptyRoutine slot6;
  NodePropertiesRoutine properties;  // slot 7
};
static_assert(sizeof(NodeEntryTable) == 8 * sizeof(void*));
static_assert(offsetof(NodeEntryTable, run) == 3 * sizeof(void*));
static_assert(offsetof(NodeEntryTable, properties) == 7 * sizeof(void*));

struct NodeHeader {
  std::uint32_t zero0;                // offset 0: 0
  std::uint32_t zero1;                // offset 4: 0
  char signature[4];                  // offset 8: "CIN "
  std::uint32_t revision;             // offset 12: 4
  const NodeEntryTable* entry_table;  // offset 16: pointer-sized
};
static_assert(offsetof(NodeHeader, signature) == 8 && offsetof(NodeHeader, revision) == 12);
static_assert(offsetof(NodeHeader, entry_table) == 16 && sizeof(NodeHeader) == 16 + sizeof(void*));

inline constexpr std::int32_t kReentrancyProperty = 0;

}  // namespace lvhost

extern "C" {
// What a node library exports; the host looks both up by name and calls them
// through pointers of these very types.
__attribute__((visibility("default"))) const lvhost::NodeHeader* GetLVSBHeader();
__attribute__((visibility("default"))) HMODULE SetLVRTModule(HMODULE module);
}

namespace lvhost {
using GetNodeHeaderRoutine = decltype(&GetLVSBHeader);
using SetRuntimeModuleRoutine = decltype(&SetLVRTModule);
}  // namespace lvhost
