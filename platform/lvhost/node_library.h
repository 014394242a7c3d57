// A node library as the host loads and calls it (cin_node.h has the contract).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/lvhost/cin_node.h"
#include "platform/win/kernel/windef.h"

namespace lvhost {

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
