/*
 * Keeps one process-wide table from module and resource name to dialog template, guarded by a
 * mutex. Registration stores only the address, so a lookup hands back the caller's own table. Both
 * sides normalise the module handle first, so they build the same key.
 */
#include "platform/ui/dialog_template.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/win/module.h"

namespace ui {
namespace {

struct Templates {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, ResourceName>, const DialogTemplate*> by_name;
};

Templates& AllTemplates() {
  static auto* templates = new Templates;  // lives until exit, like the modules' tables
  return *templates;
}

// Null and the program's own handle name the same module.
HINSTANCE Normalise(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

}  // namespace

void RegisterDialogTemplate(HINSTANCE module, LPCSTR name, const DialogTemplate& dialog) {
  Templates& templates = AllTemplates();
  std::lock_guard lock(templates.mutex);
  // Registering the same module and name again replaces the earlier entry.
  templates.by_name[{Normalise(module), ResourceName::Of(name)}] = &dialog;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name) {
  Templates& templates = AllTemplates();
  std::lock_guard lock(templates.mutex);
  auto it = templates.by_name.find({Normalise(module), ResourceName::Of(name)});
  return it == templates.by_name.end() ? nullptr : it->second;
}

}  // namespace ui
