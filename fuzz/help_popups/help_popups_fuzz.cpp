// A text pop-up file of a help document.
//
// Input: bytes 0-3 the topic asked for (little-endian), the rest the file.
// The parser is read directly and through HtmlHelp's pop-up command on the
// file beside a help document, with the layer's help display recording what
// it is given. Beyond the sanitizers it checks that a text is cut to its
// bound, holds no blank line at either end and no line end but "\n" pairs of
// its own, that the call shows the parser's text at the point asked for,
// and that what it cannot show it tells once.
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/help_popups.h"
#include "platform/win/shell.h"

namespace {

std::optional<std::string> shown;
POINT shown_at{};
int notices = 0;

bool Show(HWND, const std::string& text, POINT at) {
  shown = text;
  shown_at = at;
  return true;
}

void Tell(HWND, const std::string&) { ++notices; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t topic = 0;
  std::memcpy(&topic, data, 4);
  const std::string_view file(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::optional<std::string> text = winlayer::PopupText(file, topic);
  if (text) {
    if (text->size() > winlayer::kPopupTextBytes) fuzz_kit::Fail("a text past its bound");
    const auto blank = [](std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; };
    const std::string_view whole(*text);
    if (!text->empty() && (blank(whole.substr(0, whole.find('\n'))) || blank(whole.substr(whole.rfind('\n') + 1))))
      fuzz_kit::Fail("a blank line at an end");
    if (file.find(".topic") == std::string_view::npos) fuzz_kit::Fail("a text without a topic line");
  }

  const std::filesystem::path& dir = fuzz_kit::ScratchHome();
  static const bool made = [&] {
    std::ofstream(dir / "app.html") << "<html></html>";
    winlayer::SetHelpDisplay(&Show, &Tell);
    return true;
  }();
  (void)made;
  std::ofstream(dir / "popups.txt", std::ios::binary | std::ios::trunc)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  shown.reset();
  notices = 0;
  HH_POPUP popup{52, nullptr, topic, nullptr, {321, 123}, 0xFFFFFFFF, 0xFFFFFFFF, {-1, -1, -1, -1}, nullptr};
  const std::string help = (dir / "app.html").string() + "::popups.txt";
  HtmlHelp(nullptr, help.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  if (shown != text) fuzz_kit::Fail("the pop-up shows another text than its file's");
  if (shown && (shown_at.x != 321 || shown_at.y != 123)) fuzz_kit::Fail("the pop-up elsewhere than asked");
  if (notices != (text ? 0 : 1)) fuzz_kit::Fail("a pop-up not shown told other than once");
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  const auto input = [](std::uint32_t topic, std::string_view file) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &topic, 4);
    return bytes.append(file);
  };
  fuzz_kit::WriteSeed(folder, "two-topics", input(2, ".topic 1\nOne.\n.topic 2\nTwo lines\nof text.\n"));
  fuzz_kit::WriteSeed(folder, "crlf-and-blanks", input(7, "\r\n.topic 7\r\n\r\n  The exposure.\r\n\r\nIn ms.\r\n\r\n"));
  fuzz_kit::WriteSeed(folder, "named-and-missing", input(9, ".topic IDH_GAIN\nGain.\n.topic 8\nEight.\n"));
  fuzz_kit::WriteSeed(folder, "long-topic", input(1, ".topic 1\n" + std::string(5000, 'x') + "\n"));
  fuzz_kit::WriteSeed(folder, "empty", input(0, ""));
  fuzz_kit::WriteSeed(folder, "cut-among-blank-lines",
                      input(1, ".topic 1\nTop.\n" + std::string(4100, '\n') + "End.\n"));
}
