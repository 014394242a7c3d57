// ProjectRCVersion: the texts of one module's version resource (product
// name and version, legal notice, special build), looked up in the
// resource's first language and code page. A module without one answers
// false to every question.
//
//   ProjectRCVersion version(GetModule());
//   char* text = nullptr;
//   if (version.GetProductVersion(text)) show(text);
#pragma once

#include <cstdint>
#include <vector>

class TModule;

class ProjectRCVersion {
 public:
  explicit ProjectRCVersion(TModule* module);
  ~ProjectRCVersion();
  ProjectRCVersion(const ProjectRCVersion&) = delete;
  ProjectRCVersion& operator=(const ProjectRCVersion&) = delete;

  bool GetProductName(char*& text);
  bool GetProductVersion(char*& text);
  bool GetCopyright(char*& text);
  bool GetDebug(char*& text);

 protected:
  bool GetString(const char* name, char*& text);

  std::vector<char> TransBlock;  // the whole version resource, or empty
  std::uint32_t FixedInfo = 0;   // language in the high half, code page in the low
};
