// Printing through the PDF printer: a two-page printout becomes a PDF file
// that poppler renders; the set-up dialog chooses the folder; errors are
// reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdi/printer_dc.h"
#include "platform/owl/tests/demo_app.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

// A binary PGM (P5) page as pdftoppm -gray writes it.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  // Pixels lie row by row, so (x, y) is byte y * width + x. The cast to unsigned char keeps shades
  // above 127 from turning negative where char is signed. Nothing checks the range: x and y must
  // lie inside the page.
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]); }
};

bool ReadPgm(const std::filesystem::path& path, Gray& page) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> page.width >> page.height >> max;
  // Exactly one whitespace byte parts the header from the pixels. Reading it with >> would also
  // swallow pixel bytes that look like whitespace.
  in.get();
  // A file that did not open ends here too, since magic is still empty. A maximum of 255 means one
  // byte per pixel.
  if (magic != "P5" || max != 255 || page.width <= 0 || page.height <= 0) return false;
  page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, '\0');
  in.read(page.pixels.data(), static_cast<std::streamsize>(page.pixels.size()));
  // A file shorter than its header promises sets the stream's fail state, and so gives false.
  return static_cast<bool>(in);
}

bool HavePoppler() { return ::access("/usr/bin/pdftoppm", X_OK) == 0; }

class PrintDemo : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is set afresh for each test because it outlives a fixture: the tests below change
    // it.
    ASSERT_TRUE(gdi::SetPdfPrinterFolder(folder.path()));
    app.InitInstance();
    frame = app.Frame();
  }
  // Declared before app, so it is destroyed after it.
  testing_kit::TempDir folder{"pdf"};
  owl_demo::TDemoApp app;
  owl_demo::TDemoFrame* frame = nullptr;
};

TEST_F(PrintDemo, ATwoPagePrintoutBecomesAPdfThatRendersAsDrawn) {
  TPrinter printer;
  EXPECT_STREQ(printer.GetSetup().GetDeviceName(), "PDF");
  owl_demo::TDemoPrintout printout("Beam Charts");
  ASSERT_TRUE(printer.Print(frame, printout, false));
  EXPECT_EQ(printout.Printed, (std::vector<int>{1, 2}));
  const std::filesystem::path pdf = folder / "Beam Charts.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // Counted before the second job below adds its own file.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file is left";

  // A second job of the same title gets a name of its own.
  owl_demo::TDemoPrintout again("Beam Charts");
  ASSERT_TRUE(printer.Print(frame, again, false));
  EXPECT_TRUE(std::filesystem::exists(folder / "Beam Charts (2).pdf"));

  // The checks above need no renderer, so they run even where the rest is skipped.
  if (!HavePoppler()) GTEST_SKIP() << "no pdftoppm";
  // 20 dpi: a letter page is 170 x 220; the black box runs from 0.25 to 1.25 inch.
  const testing_kit::ChildResult render =
      testing_kit::RunChild({"/usr/bin/pdftoppm", "-r", "20", "-gray", pdf.string(), (folder / "page").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;
  Gray one, two;
  ASSERT_TRUE(ReadPgm(folder / "page-1.pgm", one));
  ASSERT_TRUE(ReadPgm(folder / "page-2.pgm", two));
  EXPECT_FALSE(std::filesystem::exists(folder / "page-3.pgm")) << "two pages, no more";
  EXPECT_EQ(one.width, 170);
  EXPECT_EQ(one.height, 220);
  // At 20 dpi the box covers pixels 5 to 25; staying two pixels inside keeps its blended edges out
  // of the test.
  for (int y = 7; y < 23; ++y) {
    for (int x = 7; x < 23; ++x) ASSERT_LT(one.At(x, y), 60) << x << ", " << y;  // inside the box
  }
  EXPECT_GT(one.At(2, 2), 200) << "the margin is white";
  EXPECT_GT(one.At(8, 120), 200) << "below the box";
  // The 8-bit beam picture from 0.5 to 3.5 inch across, 2 to 5 down: black in
  // the middle, grey one spot width out, white at its corner.
  EXPECT_LT(one.At(40, 70), 40);
  // The picture spans pixels 10 to 70 across and 40 to 100 down, so its middle is (40, 70) and
  // this point is 11 pixels to the right.
  EXPECT_GT(one.At(51, 70), 60);
  EXPECT_LT(one.At(51, 70), 180);
  EXPECT_GT(one.At(14, 44), 200);
  // Dark pixels are counted to the right of the box, so the check does not depend on the shapes of
  // the letters.
  int ink = 0;
  for (int y = 8; y < 16; ++y) {
    for (int x = 30; x < 150; ++x) ink += one.At(x, y) < 128;
  }
  EXPECT_GT(ink, 30) << "the heading's text";
  EXPECT_GT(two.At(15, 15), 200) << "page 2 has no box";
  int rule = 0;
  // The thin line may fall on either pixel row or be split between them; a column counts once
  // whichever row holds it, out of 130 columns.
  for (int x = 10; x < 140; ++x) rule += two.At(x, 24) < 200 || two.At(x, 25) < 200;
  EXPECT_GT(rule, 100) << "page 2's first line";
}

TEST_F(PrintDemo, PrintSetupChoosesTheFolder) {
  testing_kit::TempDir other("pdf-other");
  testing_kit::ScriptedDialogs dialogs;
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // Both answers go to the same dialog: the refusal raises the message box and leaves it open for
  // the second, hence one dialog shown below.
  dialogs.Answer(IDOK, [](HWND d) { SetDlgItemText(d, edt4, "/no/such/folder"); });  // refused, stays
  dialogs.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, edt4, other.path().c_str()); });
  TPrinter printer;
  printer.Setup(frame);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Print Setup");
  EXPECT_EQ(dialogs.shown()[0].texts_in.at(edt4), folder.path().string());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The folder \"/no/such/folder\" does not exist.");
  EXPECT_EQ(gdi::PdfPrinterFolder(), other.path());
  owl_demo::TDemoPrintout printout("Set up");
  ASSERT_TRUE(printer.Print(frame, printout, false));
  EXPECT_TRUE(std::filesystem::exists(other / "Set up.pdf"));
}

TEST_F(PrintDemo, AFailedJobIsReportedAndLeavesNoFile) {
  // Setting a folder that does not exist succeeds; the failure comes only when the job is printed.
  ASSERT_TRUE(gdi::SetPdfPrinterFolder(folder / "missing"));
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  TPrinter printer;
  owl_demo::TDemoPrintout printout("Frame 3");
  EXPECT_FALSE(printer.Print(frame, printout, false));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Print Error");
  EXPECT_EQ(boxes.shown()[0].text,
            "'Frame 3' not printed. Error encountered during print: The system cannot find the path specified (PDF "
            "folder " +
                (folder / "missing").string() + ").");
  EXPECT_TRUE(printout.Printed.empty());
}

TEST(PrinterDc, MappingModesScaleDrawingAndText) {
  testing_kit::TempDir folder("pdf-map");
  DEVMODE mode{};
  // dmFields says which members of the structure count; the size and orientation are honoured only
  // with these flags.
  mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  TPrintDC dc("pdf", "PDF", nullptr, &mode);
  ASSERT_TRUE(dc.IsOK());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 3508);  // 297 mm across at 300 pixels per inch
  // The short side of A4: 210 mm / 25.4 * 300 is about 2480.
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 2480);
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 297);
  // The mode comes first, because extents can be set freely only in a mode that allows scaling.
  dc.SetMapMode(MM_ANISOTROPIC);
  TSize old;
  EXPECT_TRUE(dc.SetViewportExt(TSize(3000, 3000), &old));
  EXPECT_EQ(old, TSize(1, 1));
  // 3000 device pixels over 100 logical units make 30 per unit, so (10, 20) maps to (300, 600).
  dc.SetWindowExt(TSize(100, 100));
  TPoint p(10, 20);
  dc.LPtoDP(&p);
  EXPECT_EQ(p, TPoint(300, 600));
  dc.DPtoLP(&p);
  EXPECT_EQ(p, TPoint(10, 20));
  TFont font("MS Sans Serif", -10);
  dc.SelectObject(font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(tm);
  // The metrics come back in logical units, not in the roughly 300 device pixels the font covers.
  EXPECT_NEAR(tm.tmHeight, 12, 2) << "a -10 font is about 10 logical units high (with its leading)";
  const std::string output = (folder / "mapped.pdf").string();
  EXPECT_GT(dc.StartDoc("mapped", output.c_str()), 0);
  EXPECT_GT(dc.StartPage(), 0);
  EXPECT_EQ(dc.TextOut(10, 10, "Text"), true);
  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_GT(dc.EndDoc(), 0);
  EXPECT_TRUE(std::filesystem::exists(output));
  // The font is destroyed before dc, being declared later, so it must be deselected first.
  dc.RestoreFont();
}

}  // namespace
