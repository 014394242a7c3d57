// TObject, the root of the class library's classes: the exact class name and
// an inherits-from test, as a component walk asks of each object; and the
// closure type of the plain event.
//
// Events are std::function closures: a component calls one only when it is
// assigned, always with itself as Sender.
//
//   edit->OnChange = [this](TObject* sender) { Recalculate(sender); };
#pragma once

#include <functional>
#include <string>

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
  // The class's own name, as it is spelt in code ("TTrackBar").
  virtual std::string ClassName() const { return "TObject"; }
  template <class T>
  bool InheritsFrom() const {
    return dynamic_cast<const T*>(this) != nullptr;
  }
};

// The base of objects that can be assigned and stored; no behaviour of its own.
class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls the event when it is assigned.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args) {
  if (event) event(std::forward<Args>(args)...);
}

}  // namespace vcl
