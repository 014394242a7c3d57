/*
 * Implements the registry calls on one text file per root key. No tree is kept between calls: a
 * call that reads or changes keys parses the file afresh, so it sees what other processes have
 * written. Resolve turns an HKEY into a root, a path and access rights; readers then go through
 * LoadKey, while writers go through ChangeRoot, which holds a lock file across loading, changing
 * and replacing. Handles therefore hold names, not pointers into a tree, and a key can vanish
 * while a handle to it is open.
 */
#include "platform/win/kernel/registry.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/internal/atomic_file.h"
#include "platform/win/kernel/internal/registry_tree.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace {

using winlayer::internal::FindKey;
using winlayer::internal::RegistryKey;
using winlayer::internal::RegistryValue;

// `value` is what an HKEY is compared with, `file` names both the text file and the lock file, and
// `name` goes to FormatRegistryText.
struct RootInfo {
  std::uintptr_t value;
  const char* file;  // file name stem under registry/
  const char* name;
};
// Handles keep pointers to these entries, so the table must live as long as the program. The
// values are compared at full pointer width, so the predefined HKEYs must not be sign-extended.
// 0x80000004 has no entry and is looked up like an ordinary handle.
constexpr RootInfo kRoots[] = {
    {0x80000000, "HKCR", "HKEY_CLASSES_ROOT"},   {0x80000001, "HKCU", "HKEY_CURRENT_USER"},
    {0x80000002, "HKLM", "HKEY_LOCAL_MACHINE"},  {0x80000003, "HKU", "HKEY_USERS"},
    {0x80000005, "HKCC", "HKEY_CURRENT_CONFIG"}, {0x80000006, "HKDD", "HKEY_DYN_DATA"},
};

// What an opened HKEY names: a root, the path below it as stored, the access.
class KeyHandle final : public winlayer::KernelObject {
 public:
  KeyHandle(const RootInfo* root, std::vector<std::string> path, REGSAM access)
      : root(root), path(std::move(path)), access(access) {}
  // Points into kRoots and is not owned.
  const RootInfo* root;
  std::vector<std::string> path;
  // Fixed when the handle is made; the calls that check rights test this and not the file.
  REGSAM access;
};

// A copy of what a handle names, so that after Resolve a call no longer depends on the handle
// staying open.
struct KeyRef {
  const RootInfo* root = nullptr;
  std::vector<std::string> path;
  REGSAM access = 0;
};

// Predefined roots are matched first and get every right; anything else must be a KeyHandle in the
// handle table.
LONG Resolve(HKEY key, KeyRef* ref) {
  for (const RootInfo& root : kRoots) {
    if (reinterpret_cast<std::uintptr_t>(key) == root.value) {
      *ref = KeyRef{&root, {}, KEY_ALL_ACCESS};
      return ERROR_SUCCESS;
    }
  }
  auto handle = winlayer::LookupHandleAs<KeyHandle>(reinterpret_cast<HANDLE>(key));
  if (!handle) return ERROR_INVALID_HANDLE;
  *ref = KeyRef{handle->root, handle->path, handle->access};
  return ERROR_SUCCESS;
}

// Splits "A\B\C" (a trailing '\' allowed); an empty component is refused.
LONG SplitSubKey(LPCSTR sub_key, std::vector<std::string>* parts) {
  // Null and "" both give no components, which callers take as the key itself.
  parts->clear();
  std::string_view rest = sub_key ? sub_key : "";
  // Only one trailing separator is dropped: "A\B\" gives A and B, but "A\\" still ends in an empty
  // component and is refused, as is "\A".
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  if (rest.empty()) return ERROR_SUCCESS;
  while (true) {
    const std::size_t slash = rest.find('\\');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    parts->emplace_back(part);
    if (slash == std::string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(slash + 1);
  }
}

// Does not create the registry folder. Reading copes with its absence, and ChangeRoot makes it
// through LayerDir before writing.
std::filesystem::path RootFile(const RootInfo& root) {
  return winlayer::LayerHome() / "registry" / (std::string(root.file) + ".txt");
}

// Takes no lock itself. Readers call it without one and rely on ChangeRoot replacing the file in a
// single step.
LONG LoadRoot(const RootInfo& root, std::unique_ptr<RegistryKey>* tree) {
  int error = 0;
  std::optional<std::string> text = winlayer::internal::ReadWholeFile(RootFile(root), &error);
  if (!text) {
    // Only a missing file counts as an empty root. Treating another read error that way would let
    // the next change overwrite the stored keys with a nearly empty tree.
    if (error != ENOENT) return static_cast<LONG>(winlayer::ErrorFromErrno(error));
    *tree = std::make_unique<RegistryKey>("");
    return ERROR_SUCCESS;
  }
  *tree = winlayer::internal::ParseRegistryText(*text);
  // Unparsable text is an error for the same reason: it must not be replaced by a fresh tree.
  return *tree ? ERROR_SUCCESS : static_cast<LONG>(ERROR_BADDB);
}

// Runs `change` on the root's tree under the root's lock and writes the tree
// back when it reports a change.
using Change = std::function<LONG(RegistryKey& root, bool* changed)>;
LONG ChangeRoot(const RootInfo& root, const Change& change) {
  const std::filesystem::path folder = winlayer::LayerDir("registry");
  int error = 0;
  // The lock sits on a file of its own because the text file is replaced at each write. It is held
  // until this function returns.
  auto lock = winlayer::internal::FileLock::OnLockFile(folder / (std::string(root.file) + ".lock"), &error);
  if (!lock) return static_cast<LONG>(winlayer::ErrorFromErrno(error));
  std::unique_ptr<RegistryKey> tree;
  // Loading has to come after locking; otherwise two processes could start from the same text and
  // the later write would lose the earlier change.
  if (LONG result = LoadRoot(root, &tree); result != ERROR_SUCCESS) return result;
  bool changed = false;
  // The tree is private to this call, so leaving here discards whatever `change` did to it and the
  // file stays as it was.
  if (LONG result = change(*tree, &changed); result != ERROR_SUCCESS || !changed) return result;
  error = winlayer::internal::ReplaceFileAtomically(RootFile(root),
                                                    winlayer::internal::FormatRegistryText(*tree, root.name), 0600);
  return error ? static_cast<LONG>(winlayer::ErrorFromErrno(error)) : ERROR_SUCCESS;
}

HKEY NewHandle(const RootInfo* root, std::vector<std::string> path, REGSAM sam) {
  // Other masks are kept as given: a handle opened with just KEY_QUERY_VALUE is later refused by
  // RegSetValueEx.
  const REGSAM access = (sam & MAXIMUM_ALLOWED) ? KEY_ALL_ACCESS : sam;
  return reinterpret_cast<HKEY>(winlayer::InsertHandle(std::make_shared<KeyHandle>(root, std::move(path), access)));
}

// The stored spelling of every component of `path` below `base`, which holds it.
std::vector<std::string> StoredPath(RegistryKey& base, const std::vector<std::string>& path) {
  std::vector<std::string> stored;
  RegistryKey* key = &base;
  for (const std::string& name : path) {
    // There is no null check, so the caller must have found the whole path first, as RegOpenKeyEx
    // does. A request for "software\quorveld" comes back as "SOFTWARE" and "Quorveld" if the keys
    // were created that way.
    key = key->FindSubkey(name);
    stored.push_back(key->name());
  }
  return stored;
}

// Copies `bytes` into a caller's data buffer the way queries do.
LONG CopyData(const std::string& bytes, LPBYTE data, LPDWORD data_size) {
  // With neither pointer the caller asks only for the type, or whether the value exists.
  if (!data_size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  // Read before the size is overwritten. For 12 stored bytes and a capacity of 8, the caller gets
  // 12 and ERROR_MORE_DATA with nothing copied, and can retry with a larger buffer.
  const DWORD capacity = *data_size;
  *data_size = static_cast<DWORD>(bytes.size());
  // A size without a buffer is a query for the needed size and succeeds.
  if (!data) return ERROR_SUCCESS;
  if (bytes.size() > capacity) return ERROR_MORE_DATA;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

// Copies a name into a buffer of `*size` characters; the length on return.
LONG CopyName(const std::string& text, LPSTR name, LPDWORD size) {
  if (!name || !size) return ERROR_INVALID_PARAMETER;
  // The capacity counts the NUL but the returned length does not: "Demo" needs 5 and reports 4. A
  // loop over names must therefore reset the size before each call. When the name does not fit,
  // `*size` is left alone.
  if (text.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(name, text.c_str(), text.size() + 1);
  *size = static_cast<DWORD>(text.size());
  return ERROR_SUCCESS;
}

// Loads the root and finds the key `ref` names (ERROR_KEY_DELETED when gone).
LONG LoadKey(const KeyRef& ref, std::unique_ptr<RegistryKey>* tree, RegistryKey** key) {
  // `*key` points into `*tree`, so the caller must keep the tree for as long as it uses the key.
  if (LONG result = LoadRoot(*ref.root, tree); result != ERROR_SUCCESS) return result;
  *key = FindKey(**tree, ref.path);
  // The path was there when the handle was made, so its absence now means that the key has been
  // deleted since.
  return *key ? ERROR_SUCCESS : static_cast<LONG>(ERROR_KEY_DELETED);
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD, REGSAM sam_desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  std::vector<std::string> parts;
  if (LONG status = SplitSubKey(sub_key, &parts); status != ERROR_SUCCESS) return status;
  std::unique_ptr<RegistryKey> tree;
  RegistryKey* base = nullptr;
  if (LONG status = LoadKey(ref, &tree, &base); status != ERROR_SUCCESS) return status;
  // A missing subkey is ERROR_FILE_NOT_FOUND; ERROR_KEY_DELETED is kept for the base key itself.
  if (!FindKey(*base, parts)) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> path = ref.path;
  // The new handle holds the full path from the root, not one relative to `key`, so closing `key`
  // does not affect it.
  for (std::string& name : StoredPath(*base, parts)) path.push_back(std::move(name));
  *result = NewHandle(ref.root, std::move(path), sam_desired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM sam_desired, LPSECURITY_ATTRIBUTES,
                    PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  // Needed besides SplitSubKey, which would take a lone "\" as a trailing separator and return no
  // components.
  if (sub_key && *sub_key == '\\') return ERROR_BAD_PATHNAME;
  std::vector<std::string> parts;
  if (LONG status = SplitSubKey(sub_key, &parts); status != ERROR_SUCCESS) return status;
  // Counts from the root: a handle at depth 510 can take two more levels, while three would make
  // 513 and be refused. Nothing has been locked or loaded yet.
  if (ref.path.size() + parts.size() > winlayer::internal::kMaxKeyDepth) return ERROR_BAD_PATHNAME;
  bool created = false;
  std::vector<std::string> path = ref.path;
  const LONG status = ChangeRoot(*ref.root, [&](RegistryKey& root, bool* changed) -> LONG {
    RegistryKey* base = FindKey(root, ref.path);
    if (!base) return ERROR_KEY_DELETED;
    // Decided under the root's lock, so when two processes create the same key at once, only one
    // is told that it made it.
    created = !FindKey(*base, parts);
    // The right is needed only if something has to be made; opening an existing key through this
    // call works without it.
    if (created && !(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    RegistryKey* walk = base;
    // AddSubkey returns an existing key, so one loop both creates what is missing and collects the
    // stored spelling. If nothing was missing, `*changed` stays false and the file is not
    // rewritten.
    for (const std::string& name : parts) {
      walk = &walk->AddSubkey(name);
      path.push_back(walk->name());
    }
    *changed = created;
    return ERROR_SUCCESS;
  });
  // A handle is made only once the new key is in the file, so a failed write leaves `*result`
  // null.
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(ref.root, std::move(path), sam_desired);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  // Resolve accepts roots and key handles alike; this second lookup tells them apart. A handle of
  // another kind has already failed in Resolve and is not closed here.
  if (winlayer::LookupHandleAs<KeyHandle>(reinterpret_cast<HANDLE>(key))) CloseHandle(reinterpret_cast<HANDLE>(key));
  return ERROR_SUCCESS;  // a predefined root needs no closing
}

LONG RegDeleteKey(HKEY key, LPCSTR sub_key) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  std::vector<std::string> parts;
  if (LONG status = SplitSubKey(sub_key, &parts); status != ERROR_SUCCESS) return status;
  // An empty path would mean the key behind the handle, which this call does not delete.
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  return ChangeRoot(*ref.root, [&](RegistryKey& root, bool* changed) -> LONG {
    RegistryKey* base = FindKey(root, ref.path);
    if (!base) return ERROR_KEY_DELETED;
    // For "A\B\C" the leaf is C and the remaining parts lead to its parent A\B, from which it is
    // removed.
    const std::string leaf = parts.back();
    parts.pop_back();
    RegistryKey* parent = FindKey(*base, parts);
    RegistryKey* target = parent ? parent->FindSubkey(leaf) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Deletion is not recursive: callers must remove the subkeys first, deepest ones before their
    // parents. The key's values go with it.
    if (target->HasSubkeys()) return ERROR_ACCESS_DENIED;
    *changed = parent->RemoveSubkey(leaf);
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  // CopyData would refuse this too, but only after the file was read and `*type` written.
  if (data && !data_size) return ERROR_INVALID_PARAMETER;
  std::unique_ptr<RegistryKey> tree;
  RegistryKey* found = nullptr;
  if (LONG status = LoadKey(ref, &tree, &found); status != ERROR_SUCCESS) return status;
  // A null name means the default value, which is stored under the empty name.
  const RegistryValue* value = found->FindValue(value_name ? value_name : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Set before the data is copied, so it is filled in even when the result is ERROR_MORE_DATA.
  if (type) *type = value->type;
  return CopyData(value->data, data, data_size);
}

LONG RegSetValueEx(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data, DWORD data_size) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Null data with size 0 is allowed and stores an empty value.
  if (!data && data_size > 0) return ERROR_NOACCESS;
  // The bytes are kept exactly as passed; no NUL is added to strings.
  std::string bytes(reinterpret_cast<const char*>(data), data ? data_size : 0);
  const std::string name = value_name ? value_name : "";
  return ChangeRoot(*ref.root, [&](RegistryKey& root, bool* changed) -> LONG {
    RegistryKey* target = FindKey(root, ref.path);
    if (!target) return ERROR_KEY_DELETED;
    // Moving `bytes` out is fine because ChangeRoot runs the callback at most once. The file is
    // rewritten even if the value already had this content.
    target->SetValue(name, type, std::move(bytes));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, LPCSTR value_name) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string name = value_name ? value_name : "";
  return ChangeRoot(*ref.root, [&](RegistryKey& root, bool* changed) -> LONG {
    RegistryKey* target = FindKey(root, ref.path);
    if (!target) return ERROR_KEY_DELETED;
    *changed = target->RemoveValue(name);
    // A missing value leaves `*changed` false, so the file is not written and the caller gets an
    // error.
    return *changed ? ERROR_SUCCESS : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR key_class, LPDWORD class_size,
                  FILETIME* last_write_time) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  if (!(ref.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  std::unique_ptr<RegistryKey> tree;
  RegistryKey* found = nullptr;
  if (LONG status = LoadKey(ref, &tree, &found); status != ERROR_SUCCESS) return status;
  // The index is a position in the sorted list as the file stands at this call. Deleting subkey 0
  // moves the next one to 0, so a loop that deletes as it goes should count down or stay at 0.
  const std::vector<const RegistryKey*> subkeys = found->Subkeys();
  if (index >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
  if (LONG status = CopyName(subkeys[index]->name(), name, name_size); status != ERROR_SUCCESS) return status;
  // Key classes are not stored, so the class reads back as an empty string of length 0.
  if (key_class && class_size && *class_size > 0) *key_class = '\0';
  if (class_size) *class_size = 0;
  if (last_write_time) *last_write_time = FILETIME{0, 0};  // not kept
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR value_name, LPDWORD value_name_size, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD data_size) {
  KeyRef ref;
  if (LONG status = Resolve(key, &ref); status != ERROR_SUCCESS) return status;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  std::unique_ptr<RegistryKey> tree;
  RegistryKey* found = nullptr;
  if (LONG status = LoadKey(ref, &tree, &found); status != ERROR_SUCCESS) return status;
  // Values are numbered in the order they were made, unlike subkeys, which are sorted.
  if (index >= found->values().size()) return ERROR_NO_MORE_ITEMS;
  const RegistryValue& value = found->values()[index];
  // The name buffer is required. If the name does not fit, the call ends before the type and data
  // are touched.
  if (LONG status = CopyName(value.name, value_name, value_name_size); status != ERROR_SUCCESS) return status;
  if (type) *type = value.type;
  // When only the data is too large, the name and its length have already been written, so a retry
  // must restore `*value_name_size` to the buffer's capacity first.
  return CopyData(value.data, data, data_size);
}
