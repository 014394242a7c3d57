#include "components/display/results/result_text.h"

#include <mutex>
#include <deque>
#include <vector>

namespace components::display {
namespace {

// Strings with their use counts; freed slots are reused. Records live on the
// GUI thread, but frames may be made and freed on others (tests, loaders).
struct Pool {
  struct Slot {
    std::string text;
    std::uint32_t uses = 0;
  };
  std::mutex lock;
  std::deque<Slot> slots;  // a deque: a string once made stays where it is
  std::vector<std::uint32_t> free_slots;
  int live = 0;

  std::uint32_t Add(const std::string& text) {
    std::scoped_lock guard(lock);
    std::uint32_t slot;
    if (!free_slots.empty()) {
      slot = free_slots.back();
      free_slots.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[slot].text = text;
    slots[slot].uses = 1;
    ++live;
    return slot + 1;
  }
  void Use(std::uint32_t id) {
    std::scoped_lock guard(lock);
    ++slots[id - 1].uses;
  }
  void Drop(std::uint32_t id) {
    std::scoped_lock guard(lock);
    Slot& s = slots[id - 1];
    if (--s.uses == 0) {
      s.text.clear();
      s.text.shrink_to_fit();
      free_slots.push_back(id - 1);
      --live;
    }
  }
  const std::string& Text(std::uint32_t id) {
    std::scoped_lock guard(lock);
    return slots[id - 1].text;
  }
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: records may outlive static destruction
  return *pool;
}

const std::string kEmpty;

}  // namespace

ResultText::ResultText(const std::string& text) {
  if (!text.empty()) id_ = ThePool().Add(text);
}

ResultText::ResultText(const ResultText& other) {
  const std::uint32_t id = other.id_;
  if (id != 0) ThePool().Use(id);
  id_ = id;
}

ResultText& ResultText::operator=(const ResultText& other) {
  const std::uint32_t id = other.id_;
  if (id == id_) return *this;
  if (id != 0) ThePool().Use(id);
  Release();
  id_ = id;
  return *this;
}

ResultText& ResultText::operator=(const std::string& text) {
  const std::uint32_t id = text.empty() ? 0 : ThePool().Add(text);
  Release();
  id_ = id;
  return *this;
}

ResultText::~ResultText() { Release(); }

void ResultText::Release() {
  const std::uint32_t id = id_;
  id_ = 0;
  if (id != 0) ThePool().Drop(id);
}

const std::string& ResultText::str() const {
  const std::uint32_t id = id_;
  return id == 0 ? kEmpty : ThePool().Text(id);
}

int ResultText::LiveCount() {
  Pool& pool = ThePool();
  std::scoped_lock guard(pool.lock);
  return pool.live;
}

}  // namespace components::display
