// TCommandEnabler: the question "may command `id` run now, and how should its
// menu item or button look?" that a handler answers through its response
// table (an EV_COMMAND_ENABLE entry).
//
// This base keeps the answer so that the asker can read it; menus and gadgets
// derive from it and apply the answer to what they show.
#pragma once

#include <optional>
#include <string>

#include "platform/win/kernel/windef.h"

class TCommandEnabler {
 public:
  enum { Unchecked, Checked, Indeterminate };

  explicit TCommandEnabler(UINT id, HWND receiver = nullptr) : Id(id), Receiver(receiver) {}
  virtual ~TCommandEnabler() = default;

  UINT GetId() const { return Id; }
  HWND GetReceiver() const { return Receiver; }

  // Each answer marks the enabler handled.
  virtual void Enable(bool enable = true);
  virtual void SetText(LPCSTR text);
  virtual void SetCheck(int check);

  bool GetHandled() const { return Handled; }

  // The answers so far (enabled until a handler says otherwise).
  bool IsEnabled() const { return Enabled; }
  const std::optional<std::string>& GetText() const { return Text; }
  std::optional<int> GetCheck() const { return Check; }

 protected:
  void SetHandled() { Handled = true; }

  const UINT Id;
  const HWND Receiver;

 private:
  bool Handled = false;
  bool Enabled = true;
  std::optional<std::string> Text;
  std::optional<int> Check;
};
