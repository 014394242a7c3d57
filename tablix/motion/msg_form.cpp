/*
 * Builds the progress window in code, shows it, then restyles its memo. The constructor lays out
 * both controls at a fixed size; StyleMemo then works on the live window, stripping the frame,
 * applying a font of its own and widening the form to fit the opening text. Later SetMsg calls
 * replace lines without measuring again. The form owns the font handle, which has to outlive the
 * memo's window.
 */
#include "tablix/motion/msg_form.h"

#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_styles.h"

namespace tablix {
namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 150;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kTextMargin = 40;  // the memo's inset and its text's inner margins

}  // namespace

TMsgForm::TMsgForm(vcl::TComponent* AOwner)
    : vcl::TForm(AOwner), CancelButton(new vcl::TBitBtn(this)), FMsg(new vcl::TMemo(this)) {
  Name = "MsgForm";
  BorderStyle = vcl::bsDialog;
  BorderIcons = 0;
  Position = vcl::poScreenCenter;
  SetFormStyle(vcl::fsStayOnTop);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);

  FMsg->Name = "FMsg";
  FMsg->SetParent(this);
  // The memo comes out 404 by 98 and ends at 106, eight above the button's top at 114.
  FMsg->SetBounds(8, 8, kClientWidth - 16, kClientHeight - kButtonHeight - 24);
  FMsg->Font.Name = "Arial";
  FMsg->Font.SetHeight(-27);
  FMsg->Font.Style = vcl::fsBold;
  FMsg->Color = vcl::clBtnFace;
  FMsg->SetReadOnly(true);
  FMsg->Lines().Add("Initializing Motor Controller.");
  FMsg->Lines().Add("Please Wait.");

  CancelButton->Name = "CancelButton";
  CancelButton->SetParent(this);
  CancelButton->SetCaption("Cancel");
  // Lets the Esc key press the button.
  CancelButton->Cancel = true;
  CancelButton->ModalResult = vcl::mrCancel;
  CancelButton->SetBounds((kClientWidth - kButtonWidth) / 2, kClientHeight - kButtonHeight - 8, kButtonWidth,
                          kButtonHeight);
  CancelButton->OnClick = [this](vcl::TObject* sender) { CancelButtonClick(sender); };

  FinishLoading();
  Show();
  StyleMemo();
}

TMsgForm::~TMsgForm() {
  // The memo's window goes with the form's before the font it uses.
  DestroyHandle();
  if (font_) DeleteObject(font_);
}

void TMsgForm::StyleMemo() {
  const HWND memo = FMsg->Handle();
  SetWindowLong(memo, GWL_EXSTYLE, GetWindowLong(memo, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_CLIENTEDGE));
  SetWindowLong(memo, GWL_STYLE, GetWindowLong(memo, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL));
  // Changed frame styles take effect only with SWP_FRAMECHANGED; the other flags keep place, size
  // and order.
  SetWindowPos(memo, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  font_ = CreateFontA(FMsg->Font.Height(), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                      FMsg->Font.Name.c_str());
  if (!font_) return;
  SendMessage(memo, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  // Wide enough for the longest line in that font, with the button centred below.
  int widest = 0;
  if (HDC dc = GetDC(memo)) {
    // A fresh DC does not hold the memo's font, so the text would be measured in another one; the
    // old font goes back before the release.
    HGDIOBJ old = SelectObject(dc, font_);
    for (int i = 0; i < FMsg->Lines().Count(); ++i) {
      const std::string& line = FMsg->Lines()[i];
      SIZE size{};
      GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
      widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(memo, dc);
  }
  // A widest line of 500 gives a client width of 540, a memo of 524 and the button at 225; up to
  // 380 the width stays 420.
  const int width = std::max(kClientWidth, widest + kTextMargin);
  SetClientWidth(width);
  FMsg->SetWidth(width - 16);
  CancelButton->SetLeft((width - kButtonWidth) / 2);
  FMsg->Invalidate();
}

// Pads with empty lines first: index 3 on a two-line memo adds two.
void TMsgForm::SetMsg(int index, const std::string& text) {
  vcl::TStringList& lines = FMsg->Lines();
  while (lines.Count() <= index) lines.Add("");
  lines.Put(index, text);
}

void TMsgForm::CancelButtonClick(vcl::TObject*) { Hide(); }

}  // namespace tablix
