// TRegUtil: values below one base key of the registry, each read with the
// default the caller wants when the value cannot be read.
//
//   TRegUtil reg(form);
//   reg.BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";
//   int x = reg.ReadInteger("MainFormX", 40);   // 40 when missing or not an integer
//   reg.WriteDouble("ZLocation", 12.5);         // kept as text, 15 digits
//
// Each call opens the base key afresh (reads read-only, never creating it;
// writes create it with its parents) and closes it before returning. Read
// errors give the default; write errors raise ERegistryException.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/component.h"
#include "platform/vcl/registry.h"

namespace components::shared {

enum TRootKey : std::uint8_t {
  hkHKEY_CLASSES_ROOT,
  hkHKEY_CURRENT_USER,
  hkHKEY_LOCAL_MACHINE,
  hkHKEY_USERS,
  hkHKEY_CURRENT_CONFIG,
  hkHKEY_DYN_DATA,
};

class TRegUtil : public vcl::TComponent {
 public:
  explicit TRegUtil(vcl::TComponent* AOwner);
  ~TRegUtil() override;

  std::string ClassName() const override { return "TRegUtil"; }

  TRootKey RootKey() const { return root_key_; }
  // A value outside the enumeration is kept but leaves the root as it was.
  void SetRootKey(TRootKey value);
  // Below the root, with backslashes and no leading one.
  std::string BaseKey;

  bool KeyExists(const std::string& Name);
  bool ValueExists(const std::string& Name);

  bool ReadBool(const std::string& Name, bool Default);
  int ReadInteger(const std::string& Name, int Default);
  std::string ReadString(const std::string& Name, const std::string& Default);
  double ReadDouble(const std::string& Name, double Default);

  void WriteBool(const std::string& Name, bool Value);
  void WriteInteger(const std::string& Name, int Value);
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteDouble(const std::string& Name, double Value);

 private:
  // Runs `read` on the base key opened read-only; `fallback` when the key
  // does not open or the read raises a registry error.
  template <class T, class Read>
  T WithBaseKeyRead(T fallback, Read read);
  template <class Write>
  void WithBaseKeyWrite(Write write);

  TRootKey root_key_ = hkHKEY_CURRENT_USER;
  std::unique_ptr<vcl::TRegistry> registry_;  // none while designing
};

}  // namespace components::shared
