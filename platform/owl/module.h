// TResId and TModule: how the class library names resources and the module
// they come from.
//
// A TResId is a resource number or a name, as MAKEINTRESOURCE gives it. A
// TModule stands for the program (a null instance) or a loaded library; its
// calls find the tables that module registered (string_resource.h, menu.h,
// dialog_template.h). TApplication is the program's module.
#pragma once

#include <string>

#include "platform/ui/forward.h"
#include "platform/ui/resources.h"
#include "platform/win/kernel/windef.h"

class TResId {
 public:
  TResId() = default;
  TResId(int id) : id_(MAKEINTRESOURCE(static_cast<WORD>(id))) {}  // NOLINT: as OWL converts
  TResId(LPCSTR name) : id_(name) {}                               // NOLINT

  operator LPCSTR() const { return id_; }  // NOLINT
  bool IsString() const { return id_ && !IS_INTRESOURCE(id_); }
  bool IsNull() const { return id_ == nullptr; }
  WORD GetInt() const { return IS_INTRESOURCE(id_) ? static_cast<WORD>(reinterpret_cast<std::uintptr_t>(id_)) : 0; }

 private:
  LPCSTR id_ = nullptr;
};

class TModule {
 public:
  // `name` names the module in boxes the library shows (the application's
  // name); `instance` null is the program itself.
  explicit TModule(LPCSTR name = "", HINSTANCE instance = nullptr);
  virtual ~TModule() = default;
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  LPCSTR GetName() const { return name_.c_str(); }
  void SetName(LPCSTR name) { name_ = name ? name : ""; }
  HINSTANCE GetHandle() const { return instance_; }
  operator HINSTANCE() const { return instance_; }  // NOLINT

  // The module's string `id`; the returned count as LoadString gives it.
  int LoadString(UINT id, LPSTR buffer, int size) const;
  std::string LoadString(UINT id) const;
  HMENU LoadMenu(TResId id) const;
  HACCEL LoadAccelerators(TResId id) const;

  // A message box owned by `owner`, captioned with the module's name when
  // `caption` is null.
  int MessageBox(HWND owner, LPCSTR text, LPCSTR caption = nullptr, UINT type = 0) const;

 private:
  std::string name_;
  HINSTANCE instance_;
};

// The program's module, for windows made without one.
TModule& GetGlobalModule();
