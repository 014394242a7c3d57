/*
 * Loads a sample library through the Windows module calls and checks names, handles, reference
 * counts, routines and error codes, partly against the system's own loader. The fixture gives each
 * of its tests a program folder with a copy of the library and points WIN_LAYER_PROGRAM_DIR there,
 * so that a bare module name leads to that copy. Loaded modules belong to the whole process, so
 * each test frees what it loaded.
 */
#include "platform/win/module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

// Puts the sample library into a fresh program folder as "libsample.so", the
// file that the module name "sample.dll" stands for.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(WIN_MODULE_TEST_LIBRARY, dir_ / "libsample.so");
    ::setenv("WIN_LAYER_PROGRAM_DIR", dir_.path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  bool LoaderHas(const std::filesystem::path& file) {
    // RTLD_NOLOAD returns a handle only if the file is loaded already, but that handle counts as a
    // reference. Without the dlclose below, this check would itself keep the library loaded and
    // the later tests for unloading would fail.
    void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }

  // Made anew for each test, and destroyed only after TearDown has unset the variable that names
  // it.
  testing_kit::TempDir dir_{"module"};
};

TEST(ModuleName, MapsToASharedLibraryFile) {
  const struct {
    const char* name;
    const char* file;
  } kCases[] = {
      {"lvrt.dll", "liblvrt.so"},
      {"remote.dll", "libremote.so"},
      {"REMOTE.DLL", "libremote.so"},          // Windows names ignore case
      {"remote", "libremote.so"},              // no extension means ".dll"
      {"setupapi.drv", "libsetupapi.drv.so"},  // another extension stays in the name
      {"libm.so.6", "libm.so.6"},              // Linux names are kept
      {"liblvrt.so", "liblvrt.so"},
      {"/opt/lib/Plain.DLL", "/opt/lib/Plain.DLL"},  // a path is used as given
      {"C:\\lib\\x.dll", "C:/lib/x.dll"},            // with '\' read as '/'
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winlayer::MapModuleName(c.name), c.file);
  }
}

TEST_F(ModuleTest, LoadsByMappedNameFromTheProgramFolder) {
  const std::filesystem::path file = dir_ / "libsample.so";
  // Asking for a module that is not loaded neither finds nor loads it.
  EXPECT_EQ(GetModuleHandle("sample.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(LoaderHas(file));

  // The name is lowered before it becomes "libsample.so"; Linux file names are case-sensitive, so
  // the spelling as given would miss the file.
  HMODULE module = LoadLibrary("Sample.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(LoaderHas(file));
  auto answer = winlayer::ProcAs<int (*)()>(GetProcAddress(module, "SampleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // An exported variable is found like a routine; the address is then that of the data, to be read
  // and not called.
  auto* value = reinterpret_cast<int*>(GetProcAddress(module, "gSampleValue"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 7);

  // A name without extension, the Linux file name and the full path all lead to the one handle.
  EXPECT_EQ(GetModuleHandle("sample"), module);
  EXPECT_EQ(GetModuleHandle("libsample.so"), module);
  EXPECT_EQ(GetModuleHandle(file.c_str()), module);
  char path[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileName(module, path, sizeof path), file.string().size());
  EXPECT_EQ(std::string(path), file.string());

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandle("sample.dll"), nullptr);
  EXPECT_FALSE(LoaderHas(file));
}

TEST_F(ModuleTest, EachLoadTakesAReference) {
  HMODULE first = LoadLibrary("sample.dll");
  HMODULE second = LoadLibrary("sample");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(first));
  // One reference is left, so the module is still found. The lookup adds none of its own, or the
  // next FreeLibrary would not unload it.
  EXPECT_EQ(GetModuleHandle("sample.dll"), first);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandle("sample.dll"), nullptr);
  // The handle of an unloaded module is refused, not followed.
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(first, "SampleAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, MissingModulesAndRoutinesFailWithTheirCodes) {
  for (const std::string& name : {std::string("nosuch.dll"), (dir_ / "libnosuch.so").string(), std::string()}) {
    SCOPED_TRACE(name);
    // Cleared so that a code left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  HMODULE module = LoadLibrary("sample.dll");
  ASSERT_NE(module, nullptr);
  const struct {
    LPCSTR name;
    const char* why;
  } kMissing[] = {
      {"NoSuchRoutine", "not defined anywhere"},
      {"malloc", "defined by a library the module uses, not by the module"},
      {reinterpret_cast<LPCSTR>(1), "an ordinal the module's table lacks"},
      {reinterpret_cast<LPCSTR>(0), "ordinal 0 ends the table"},
  };
  for (const auto& c : kMissing) {
    // The reason is traced, not the name, since two of the names are ordinals cast to pointers and
    // cannot be printed as text.
    SCOPED_TRACE(c.why);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, c.name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // The address of a local variable is not null but was never returned by a load, so each call
  // must refuse it.
  int not_a_module = 0;
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&not_a_module), "SampleAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  char path[MAX_PATH];
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(&not_a_module), path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, OrdinalsComeFromTheModulesOwnTable) {
  HMODULE module = LoadLibrary("sample.dll");
  ASSERT_NE(module, nullptr);
  const auto by_ordinal = [&](std::uintptr_t n) {
    // A small number in place of the name pointer asks for a routine by its ordinal.
    return winlayer::ProcAs<int (*)()>(GetProcAddress(module, reinterpret_cast<LPCSTR>(n)));
  };
  ASSERT_NE(by_ordinal(7), nullptr);
  // The same answer that SampleAnswer gives when it is found by name.
  EXPECT_EQ(by_ordinal(7)(), 42);
  ASSERT_NE(by_ordinal(9), nullptr);
  EXPECT_EQ(by_ordinal(9)(), 9);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, APathWithAFolderIsUsedAsGiven) {
  std::filesystem::copy_file(WIN_MODULE_TEST_LIBRARY, dir_ / "Plain.DLL");
  std::string windows_path = (dir_ / "Plain.DLL").string();
  // Turns each '/' into '\\', so the load works only if the layer turns them back; the lookup
  // below then uses the Linux spelling of the same path.
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  HMODULE module = LoadLibrary(windows_path.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandle((dir_ / "Plain.DLL").c_str()), module);
  EXPECT_EQ(GetModuleHandle("plain.dll"), nullptr);  // its file is not "libplain.so"
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, BareLinuxNamesAreFoundOnTheLibraryPath) {
  // The fixture's program folder holds no such file, so the load has to go on to the system's own
  // search.
  HMODULE module = LoadLibrary("libm.so.6");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "cos"), nullptr);
  EXPECT_EQ(GetModuleHandle("libm.so.6"), module);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(ModuleExecutable, NullNamesTheExecutable) {
  // The kernel's link to the running program gives the expected path without using the layer.
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  HMODULE module = GetModuleHandle(nullptr);
  ASSERT_NE(module, nullptr);
  char path[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileName(nullptr, path, sizeof path), exe.size());
  EXPECT_EQ(std::string(path), exe);
  EXPECT_EQ(GetModuleFileName(module, path, sizeof path), exe.size());
  EXPECT_EQ(std::string(path), exe);

  char small[5];
  SetLastError(0);
  // Five bytes hold four characters and the ending zero. A result equal to the buffer size,
  // together with the error code, tells the caller that the path was cut.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), exe.substr(0, 4));
}

}  // namespace
