/*
 * Forwards resource loading and message boxes to the platform calls with the module's own instance
 * handle, so that each lookup is made in that module's tables.
 */
#include "platform/owl/module.h"

#include "platform/ui/accelerator.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win/string_resource.h"

TModule::TModule(LPCSTR name, HINSTANCE instance) : name_(name ? name : ""), instance_(instance) {}

int TModule::LoadString(UINT id, LPSTR buffer, int size) const { return ::LoadString(instance_, id, buffer, size); }

std::string TModule::LoadString(UINT id) const {
  char buffer[1024];
  const int length = ::LoadString(instance_, id, buffer, sizeof buffer);
  // A missing string gives length 0 and so an empty result, which callers can test to choose a
  // fallback.
  return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

HMENU TModule::LoadMenu(TResId id) const { return ::LoadMenu(instance_, id); }

HACCEL TModule::LoadAccelerators(TResId id) const { return ::LoadAccelerators(instance_, id); }

int TModule::MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) const {
  // Only a null caption is replaced; an empty one is shown as given.
  return ::MessageBox(owner, text, caption ? caption : name_.c_str(), type);
}

TModule& GetGlobalModule() {
  static auto* module = new TModule("", nullptr);  // lives until exit
  return *module;
}
