// TStringList: a list of strings with its texts: Text (lines ended by CR LF)
// and CommaText.
//
// CommaText: setting splits at commas and blanks, a double-quoted item keeps
// its blanks and commas ("" inside stands for one quote); getting quotes
// every item with a blank, a comma, a quote or a control character, and an
// empty last item (which would otherwise be lost on reading back).
//
//   list.SetCommaText("a b");                 // two items
//   list.CommaText();                         // "a,b"
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/object.h"

namespace vcl {

class TStringList : public TObject {
 public:
  std::string ClassName() const override { return "TStringList"; }

  int Count() const { return static_cast<int>(items_.size()); }
  // EStringListError "List index out of bounds (%d)" outside.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  void Put(int index, const std::string& s);
  int Add(const std::string& s);
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Clear();
  // The first item equal without regard to case, or -1.
  int IndexOf(const std::string& s) const;
  void AddStrings(const TStringList& other);

  std::string Text() const;
  void SetText(const std::string& text);
  std::string CommaText() const;
  void SetCommaText(const std::string& text);

  TNotifyEvent OnChange;

 private:
  void Check(int index) const;
  void Changed();
  std::vector<std::string> items_;
};

// The class library's name for a list of strings given to a routine.
using TStrings = TStringList;

}  // namespace vcl
