/*
 * Reads and writes values below BaseKey through a single TRegistry that the component owns. The
 * public calls hand a small lambda to WithBaseKeyRead or WithBaseKeyWrite, which close whatever
 * key is open, set the access, open the base key from the root and run the lambda on it. Reads
 * turn registry errors into the caller's default, while writes let them out. Doubles take the
 * string route in both directions, so their text depends on the current format settings.
 */
#include "components/shared/registry/reg_util.h"

#include "platform/vcl/sys_utils.h"

namespace components::shared {

namespace {

HKEY RootOf(TRootKey key) {
  switch (key) {
    case hkHKEY_CLASSES_ROOT:
      return HKEY_CLASSES_ROOT;
    case hkHKEY_CURRENT_USER:
      return HKEY_CURRENT_USER;
    case hkHKEY_LOCAL_MACHINE:
      return HKEY_LOCAL_MACHINE;
    case hkHKEY_USERS:
      return HKEY_USERS;
    case hkHKEY_CURRENT_CONFIG:
      return HKEY_CURRENT_CONFIG;
    case hkHKEY_DYN_DATA:
      return HKEY_DYN_DATA;
  }
  // Reached by a value outside the enumeration; SetRootKey then leaves the registry's root alone.
  return nullptr;
}

// Closes the key on every way out of a read, also past an exception.
class KeyCloser {
 public:
  explicit KeyCloser(vcl::TRegistry& registry) : registry_(registry) {}
  ~KeyCloser() { registry_.CloseKey(); }
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;

 private:
  vcl::TRegistry& registry_;
};

}  // namespace

TRegUtil::TRegUtil(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {
  // Decided once, at construction: a component created while designing gets no registry, so its
  // reads return the default and its writes do nothing.
  if (!Designing()) registry_ = std::make_unique<vcl::TRegistry>();
}

TRegUtil::~TRegUtil() = default;

void TRegUtil::SetRootKey(TRootKey value) {
  root_key_ = value;
  const HKEY root = RootOf(value);
  if (registry_ && root) registry_->SetRootKey(root);
}

// The base key is always named from the root: a key a failed write left open
// must not become the parent of the next call's key.
template <class T, class Read>
T TRegUtil::WithBaseKeyRead(T fallback, Read read) {
  if (!registry_) return fallback;
  registry_->CloseKey();
  KeyCloser closer(*registry_);
  registry_->Access = KEY_READ;
  try {
    if (!registry_->OpenKey("\\" + BaseKey, false)) return fallback;
    return read(*registry_);
  } catch (const vcl::ERegistryException&) {
    return fallback;
  }
}

template <class Write>
void TRegUtil::WithBaseKeyWrite(Write write) {
  if (!registry_) return;
  registry_->CloseKey();
  registry_->Access = KEY_ALL_ACCESS;
  // A key that cannot be made leaves none open: the write raises the
  // registry's "Failed to set data" error.
  registry_->OpenKey("\\" + BaseKey, true);
  // A throw from here skips the close below; the CloseKey at the start of the next call makes up
  // for it.
  write(*registry_);
  registry_->CloseKey();
}

bool TRegUtil::KeyExists(const std::string& Name) {
  return WithBaseKeyRead(false, [&](vcl::TRegistry& reg) { return reg.KeyExists(Name); });
}

bool TRegUtil::ValueExists(const std::string& Name) {
  return WithBaseKeyRead(false, [&](vcl::TRegistry& reg) { return reg.ValueExists(Name); });
}

bool TRegUtil::ReadBool(const std::string& Name, bool Default) {
  // A missing value is sorted out by ValueExists; one of the wrong type raises in the read, and
  // WithBaseKeyRead turns that into Default too.
  return WithBaseKeyRead(Default,
                         [&](vcl::TRegistry& reg) { return reg.ValueExists(Name) ? reg.ReadBool(Name) : Default; });
}

int TRegUtil::ReadInteger(const std::string& Name, int Default) {
  return WithBaseKeyRead(Default,
                         [&](vcl::TRegistry& reg) { return reg.ValueExists(Name) ? reg.ReadInteger(Name) : Default; });
}

std::string TRegUtil::ReadString(const std::string& Name, const std::string& Default) {
  return WithBaseKeyRead(Default,
                         [&](vcl::TRegistry& reg) { return reg.ValueExists(Name) ? reg.ReadString(Name) : Default; });
}

double TRegUtil::ReadDouble(const std::string& Name, double Default) {
  // The default travels as text too: a missing value with 1.0 / 3 as Default comes back as
  // 0.333333333333333, while stored text that is no number gives Default unrounded.
  const std::string text = ReadString(Name, vcl::FloatToStr(Default));
  try {
    return vcl::StrToFloat(text);
  } catch (const vcl::EConvertError&) {
    return Default;
  }
}

void TRegUtil::WriteBool(const std::string& Name, bool Value) {
  WithBaseKeyWrite([&](vcl::TRegistry& reg) { reg.WriteBool(Name, Value); });
}

void TRegUtil::WriteInteger(const std::string& Name, int Value) {
  WithBaseKeyWrite([&](vcl::TRegistry& reg) { reg.WriteInteger(Name, Value); });
}

void TRegUtil::WriteString(const std::string& Name, const std::string& Value) {
  WithBaseKeyWrite([&](vcl::TRegistry& reg) { reg.WriteString(Name, Value); });
}

void TRegUtil::WriteDouble(const std::string& Name, double Value) { WriteString(Name, vcl::FloatToStr(Value)); }

}  // namespace components::shared
