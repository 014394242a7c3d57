// A node library as the host loads and calls it.
//
// The host loads the library, asks GetLVSBHeader for the node's header record
// and calls the routines of the entry table that the header leads to, by
// position. The records below are the host's reading of that contract:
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
// SetLVRTModule tells the node in which module to look up manager functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/lvhost/cin_types.h"
#include "platform/win/windef.h"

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

class NodeLibrary;

struct NodeOpenResult {
  std::unique_ptr<NodeLibrary> node;
  std::string error;  // why there is no node
};

class NodeLibrary {
 public:
  // Loads the library (a module name or a path, see platform/win/module.h) and
  // checks its header record.
  static NodeOpenResult Open(std::string_view name);
  ~NodeLibrary();
  NodeLibrary(const NodeLibrary&) = delete;
  NodeLibrary& operator=(const NodeLibrary&) = delete;

  HMODULE module() const { return module_; }
  const NodeHeader& header() const { return *header_; }

  // Passes the manager module to the node; null when the node has no
  // SetLVRTModule.
  HMODULE SetRuntimeModule(HMODULE runtime);

  MgErr Run(UHandle input, UHandle first_output, UHandle second_output);
  MgErr Load(void* instance_data);
  MgErr Properties(std::int32_t code, std::int32_t* value);
  // The argument-less slots 0, 1, 2 and 6; kArgErr for any other slot.
  MgErr CallEmptySlot(int slot);
  MgErr CallSlot5(void* argument);

 private:
  NodeLibrary(HMODULE module, const NodeHeader* header) : module_(module), header_(header) {}

  HMODULE module_;
  const NodeHeader* header_;
};

}  // namespace lvhost
