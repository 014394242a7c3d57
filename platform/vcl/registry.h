// TRegistry: one open key of the layer's registry at a time, below RootKey
// (HKEY_CURRENT_USER unless changed).
//
//   TRegistry reg;
//   if (reg.OpenKey("Software\\Example\\Utility", true)) reg.WriteInteger("MainFormX", 40);
//
// A key path starting with '\' is taken from the root; otherwise from the
// open key, if one is open. OpenKey opens with Access (all access unless
// changed) and may create; OpenKeyReadOnly never creates. Reads of a
// missing value raise ERegistryException "Failed to get data for '%s'", of a
// value of another type "Invalid data type for '%s'"; a failed write
// "Failed to set data for '%s'". Floats are stored as their 8 bytes.
#pragma once

#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/object.h"
#include "platform/win/kernel/registry.h"

namespace vcl {

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
 public:
  TRegistry() = default;
  explicit TRegistry(REGSAM access) : Access(access) {}
  ~TRegistry() override { CloseKey(); }
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  std::string ClassName() const override { return "TRegistry"; }

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);
  REGSAM Access = KEY_ALL_ACCESS;
  HKEY CurrentKey() const { return current_; }
  const std::string& CurrentPath() const { return path_; }

  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey();
  bool KeyExists(const std::string& Key);
  bool DeleteKey(const std::string& Key);
  bool ValueExists(const std::string& Name) const;
  bool DeleteValue(const std::string& Name);
  TRegDataType GetDataType(const std::string& Name) const;

  std::string ReadString(const std::string& Name) const;
  int ReadInteger(const std::string& Name) const;
  bool ReadBool(const std::string& Name) const;
  double ReadFloat(const std::string& Name) const;
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteInteger(const std::string& Name, int Value);
  void WriteBool(const std::string& Name, bool Value);
  void WriteFloat(const std::string& Name, double Value);

 private:
  // The path below the root that `key` names from here.
  std::string FullPath(const std::string& key) const;
  void Write(const std::string& name, DWORD type, const void* data, DWORD size);

  HKEY root_ = HKEY_CURRENT_USER;
  HKEY current_ = nullptr;
  std::string path_;
};

}  // namespace vcl
