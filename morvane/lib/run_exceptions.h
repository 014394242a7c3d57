// The M² part's exceptions. `xCOMM`: the motor controller did not answer (a
// command or reply could not be carried); the table and wheel motors catch it
// and report the failure in their own words, so it never reaches a run. The
// run-control requests `xRETRY` (measure the same position again), `xSKIP`
// (go on to the next position), `xABORT` (abort the run) and `xEND` (end the
// run and compute) are raised by a run's frame wait and caught by the run
// modes. Each carries its own name as text.
//
//   try { controller->Write(buf, true); } catch (const xCOMM&) { return false; }
#pragma once

#include <exception>
#include <string>

// The run-time library's message exception: one string, returned by why().
class xmsg : public std::exception {
 public:
  explicit xmsg(std::string why) : why_(std::move(why)) {}
  const std::string& why() const noexcept { return why_; }
  const char* what() const noexcept override { return why_.c_str(); }

 private:
  std::string why_;
};

// One exception class with its name as the text; raise() throws a copy.
template <class Self>
class xnamed : public xmsg {
 public:
  using xmsg::xmsg;
  [[noreturn]] void raise() const { throw static_cast<const Self&>(*this); }
};

class xCOMM : public xnamed<xCOMM> {
 public:
  explicit xCOMM(std::string why = "xCOMM") : xnamed(std::move(why)) {}
};
class xRETRY : public xnamed<xRETRY> {
 public:
  explicit xRETRY(std::string why = "xRETRY") : xnamed(std::move(why)) {}
};
class xSKIP : public xnamed<xSKIP> {
 public:
  explicit xSKIP(std::string why = "xSKIP") : xnamed(std::move(why)) {}
};
class xABORT : public xnamed<xABORT> {
 public:
  explicit xABORT(std::string why = "xABORT") : xnamed(std::move(why)) {}
};
class xEND : public xnamed<xEND> {
 public:
  explicit xEND(std::string why = "xEND") : xnamed(std::move(why)) {}
};
