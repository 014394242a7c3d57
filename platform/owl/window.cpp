// TWindow: construction, creation and destruction, the child list and the
// transfer of data between a window's controls and its buffer.
#include "platform/owl/window.h"

#include <algorithm>

#include "platform/owl/application.h"
#include "platform/owl/frame_window.h"
#include "platform/ui/dialog.h"
#include "platform/owl/internal/window_map.h"
#include "platform/ui/controls.h"
#include "platform/ui/subclass.h"
#include "platform/win/cursor.h"

TWindow::TWindow(TWindow* parent, const char* title, TModule* module) { Init(parent, title, module); }

void TWindow::Init(TWindow* parent, const char* title, TModule* module) {
  if (initialised_) return;
  initialised_ = true;
  Parent = parent;
  Title = title ? title : "";
  // An explicit module wins, then the parent's, then the global one.
  Module = module ? module : parent ? parent->GetModule() : &GetGlobalModule();
  if (parent) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    parent->AddChild(this);
    SetFlag(wfAutoCreate);
  } else {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  }
}

TWindow::TWindow(HWND hwnd, TModule* module) : Module(module ? module : &GetGlobalModule()) {
  initialised_ = true;
  // An alias counts as fully created from the start: its style and id are read from the existing
  // window, and SetupWindow is not run for it here.
  SetFlag(wfAlias | wfFullyCreated);
  Attr.Style = static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE));
  Attr.Id = static_cast<int>(::GetWindowLongPtr(hwnd, GWLP_ID));
  Bind(hwnd, true);
}

TWindow::~TWindow() {
  in_destructor_ = true;
  if (deleted_) *deleted_ = true;
  // The window goes before the child objects are deleted, because Destroy still walks the child
  // list.
  if (HWindow) {
    if (IsFlagSet(wfAlias)) {
      Unbind();
    } else {
      Destroy();
    }
  }
  // Children first, last made first; each takes itself off the list.
  while (!Children.empty()) delete Children.back();
  // For a child being deleted by its parent, this is what shortens the parent's list and lets the
  // loop above end.
  if (Parent) Parent->RemoveChild(this);
  if (TApplication* app = GetApplicationObject(); app && app->GetMainWindow() == this) app->ClearMainWindow();
}

TApplication* TWindow::GetApplication() const { return GetApplicationObject(); }

void TWindow::AddChild(TWindow* child) { Children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
  // A child that is not in the list leaves it unchanged.
  Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
}

void TWindow::SetParent(TWindow* newParent) {
  if (newParent == Parent) return;
  if (Parent) Parent->RemoveChild(this);
  Parent = newParent;
  // The window joins the end of the new parent's list, so it comes last there in creation order
  // and in transfers.
  if (Parent) Parent->AddChild(this);
  if (HWindow) ::SetParent(HWindow, Parent ? Parent->GetHandle() : nullptr);
}

// Goes round the list: with children 1, 2 and 3, the one after 3 is 1, and an only child gets
// itself. A caller walking the siblings must stop at its starting window, since null comes back
// only without a parent or when the window is not in the list.
TWindow* TWindow::Next() const {
  if (!Parent || Parent->Children.empty()) return nullptr;
  const auto& list = Parent->Children;
  auto at = std::find(list.begin(), list.end(), this);
  if (at == list.end()) return nullptr;
  return ++at == list.end() ? list.front() : *at;
}

TWindow* TWindow::Previous() const {
  if (!Parent || Parent->Children.empty()) return nullptr;
  const auto& list = Parent->Children;
  auto at = std::find(list.begin(), list.end(), this);
  if (at == list.end()) return nullptr;
  return at == list.begin() ? list.back() : *(at - 1);
}

void TWindow::ForEach(TActionFunc action, void* paramList) {
  const std::vector<TWindow*> list = Children;  // the action may add or remove children
  for (TWindow* child : list) action(child, paramList);
}

void TWindow::ForEach(const std::function<void(TWindow&)>& action) {
  // The copy holds plain pointers, so the action must not delete a child that is still to be
  // visited.
  const std::vector<TWindow*> list = Children;
  for (TWindow* child : list) action(*child);
}

TWindow* TWindow::FirstThat(TCondFunc test, void* paramList) const {
  // Walks the live list, unlike ForEach, so the test must not add or remove children.
  for (TWindow* child : Children) {
    if (test(child, paramList)) return child;
  }
  return nullptr;
}

TWindow* TWindow::FirstThat(const std::function<bool(TWindow&)>& test) const {
  for (TWindow* child : Children) {
    if (test(*child)) return child;
  }
  return nullptr;
}

TWindow* TWindow::LastThat(TCondFunc test, void* paramList) const {
  for (auto at = Children.rbegin(); at != Children.rend(); ++at) {
    if (test(*at, paramList)) return *at;
  }
  return nullptr;
}

TWindow* TWindow::ChildWithId(int id) const {
  // With duplicate ids the child made first wins.
  return FirstThat([id](TWindow& child) { return child.GetId() == id; });
}

LPCSTR TWindow::GetClassName() { return "OwlWindow"; }

void TWindow::GetWindowClass(WNDCLASS& windowClass) {
  windowClass = WNDCLASS{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &owl::internal::StdWndProc;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hInstance = Module ? Module->GetHandle() : nullptr;
  // A class brush may be a system colour number plus one; the one keeps colour 0 distinct from a
  // null brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
  windowClass.lpszClassName = GetClassName();
}

// Gives the object its window in one of two ways: a control from a dialog template is looked up by
// id and bound, while any other window has its class registered if needed and is then made.
// Calling it again while the window exists does nothing and returns true.
bool TWindow::Create() {
  if (HWindow) return true;
  if (IsFlagSet(wfFromResource)) {
    // A control of the parent's dialog template: bind to it.
    const HWND control = Parent && Parent->GetHandle() ? ::GetDlgItem(Parent->GetHandle(), Attr.Id) : nullptr;
    if (!control) return false;
    Bind(control, true);
    PerformSetupAndTransfer();
    return true;
  }
  // A child needs its parent's handle, so the parent's window must be made first.
  if (Parent && !Parent->GetHandle()) return false;
  InitCommonControls();  // the standard classes exist before we ask whose a class is
  WNDCLASS existing{};
  if (!GetClassInfo(Module ? Module->GetHandle() : nullptr, GetClassName(), &existing)) {
    WNDCLASS windowClass{};
    GetWindowClass(windowClass);
    // A failed registration is accepted if the class can be found without naming a module.
    if (!RegisterClass(&windowClass) && !GetClassInfo(nullptr, GetClassName(), &existing)) return false;
  }
  // Cleared before the window is made, so the new window starts with its clean-up still to come.
  ClearFlag(wfCleanedUp);
  const HWND hwnd = PerformCreate();
  if (!hwnd) return false;
  if (!HWindow) Bind(hwnd, true);  // a class of another layer: it never saw us
  // Setup may already have run while the window was being made; the flag keeps it to one run.
  if (!IsFlagSet(wfFullyCreated)) PerformSetupAndTransfer();
  return true;
}

HWND TWindow::PerformCreate() {
  HMENU menu = nullptr;
  if (Attr.Style & WS_CHILD) {
    // For a child window, the menu argument of CreateWindowEx carries the control id instead.
    menu = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(Attr.Id));
  } else if (!Attr.Menu.IsNull()) {
    menu = Module->LoadMenu(Attr.Menu);
  }
  if (!Attr.AccelTable.IsNull() && !HAccel) HAccel = Module->LoadAccelerators(Attr.AccelTable);
  // Messages arrive before CreateWindowEx returns the handle, so the object they belong to is
  // announced first and withdrawn afterwards.
  owl::internal::SetCreating(this);
  const HWND hwnd =
      CreateWindowEx(Attr.ExStyle, GetClassName(), Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                     Parent ? Parent->GetHandle() : nullptr, menu, Module ? Module->GetHandle() : nullptr, Attr.Param);
  owl::internal::SetCreating(nullptr);
  return hwnd;
}

void TWindow::PerformSetupAndTransfer() {
  // Set before SetupWindow, so the check in Create cannot start the setup a second time.
  SetFlag(wfFullyCreated);
  SetupWindow();
  // Runs after SetupWindow, because the controls to be filled are created there.
  if (TransferBuffer) TransferData(tdSetData);
}

// An override has to call this one, or its children get no windows at this point.
void TWindow::SetupWindow() { CreateChildren(); }

void TWindow::CleanupWindow() {}

bool TWindow::CreateChildren() {
  bool all = true;
  const std::vector<TWindow*> list = Children;
  for (TWindow* child : list) {
    // IsFlagSet is true if either flag is set. Children that already have a window are passed
    // over.
    if (child->GetHandle() || !child->IsFlagSet(wfAutoCreate | wfFromResource)) continue;
    // One failure does not stop the rest; it only makes the result false.
    if (!child->Create()) all = false;
  }
  return all;
}

int TWindow::Execute() {
  // The result is -1 both when the window cannot be made and when there is no application to run
  // it.
  if (!HWindow && !Create()) return -1;
  TApplication* app = GetApplication();
  return app ? app->BeginModal(this) : -1;
}

void TWindow::Destroy(int retVal) {
  // Comes before the handle check, so the modal loop ends even if the window has already gone.
  // Clearing the flag first keeps a nested Destroy from ending it twice.
  if (IsFlagSet(wfModalWindow)) {
    ClearFlag(wfModalWindow);
    if (TApplication* app = GetApplication()) app->EndModal(retVal);
  }
  if (!HWindow) return;
  if (IsFlagSet(wfAlias)) {
    Unbind();
    return;
  }
  // Children made with us are made again if we are.
  for (TWindow* child : Children) {
    // Noted before DestroyWindow, which takes the children's windows away too.
    if (child->HWindow) child->SetFlag(wfAutoCreate);
  }
  ::DestroyWindow(HWindow);
  if (HWindow) Unbind();  // a window of another thread refused: forget it anyway
}

bool TWindow::CanClose() {
  for (TWindow* child : Children) {
    // The first refusal ends the asking, and children without a window have no say.
    if (child->HWindow && !child->CanClose()) return false;
  }
  return true;
}

void TWindow::CloseWindow(int retVal) {
  TApplication* app = GetApplication();
  // The condition is both tests together: only a main window with an application asks the
  // application, and any other window asks itself and its children.
  const bool will_close = IsFlagSet(wfMainWindow) && app ? app->CanClose() : CanClose();
  if (will_close) Destroy(retVal);
}

void TWindow::ShutDownWindow(int retVal) {
  Destroy(retVal);
  // The object must have been made with new, and the caller must not touch it afterwards.
  delete this;
}

// A window that has no field takes no room in the buffer.
UINT TWindow::Transfer(void*, TTransferDirection) { return 0; }

void TWindow::TransferData(TTransferDirection direction) {
  if (!TransferBuffer) return;
  auto* at = static_cast<unsigned char*>(TransferBuffer);
  std::size_t offset = 0;
  for (TWindow* child : Children) {
    if (!child->IsFlagSet(wfTransfer)) continue;
    // At least 1, since the next line divides by it.
    const std::size_t align = std::max<UINT>(child->TransferAlignment(), 1);
    // Rounds up to the field's alignment, as a compiler lays out a struct. After a 5-byte text, a
    // 4-byte number gives (5 + 3) / 4 * 4 = 8, and the next field starts looking from 12.
    offset = (offset + align - 1) / align * align;
    // Transfer has to return the same size in each direction, or the fields after it would be read
    // from other places than they were written.
    offset += child->Transfer(at + offset, direction);
  }
}
