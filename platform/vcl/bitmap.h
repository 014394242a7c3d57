// Pictures: TGraphic, TBitmap (an off-screen surface of 8 bits with a
// palette, or 32 bits, with its own canvas and row access) and TPicture.
//
//   TBitmap bitmap;
//   bitmap.SetPixelFormat(pf8bit);
//   bitmap.SetSize(256, 64);
//   bitmap.SetPalette(CreatePalette(&grey));   // the bitmap owns it
//   std::uint8_t* row = bitmap.ScanLine(0);     // palette indexes
//   canvas.StretchDraw(Rect(0, 0, 512, 128), bitmap);
//
// Rows are top row first, each ScanLineBytes long. Changing the size or the
// format keeps the pixels that still fit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/graphics.h"

namespace vcl {

class TGraphic : public TObject {
 public:
  std::string ClassName() const override { return "TGraphic"; }
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  // Stretched onto `r` of `canvas`.
  virtual void Draw(TCanvas& canvas, const TRect& r) = 0;
  TNotifyEvent OnChange;

 protected:
  void Changed() { Fire(OnChange, this); }
};

enum TPixelFormat { pfDevice, pf8bit, pf32bit };

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::string ClassName() const override { return "TBitmap"; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format);

  // The logical palette of an 8-bit bitmap (null: a grey ramp). The bitmap
  // owns what it is given and takes its colours into the pixels' table.
  HPALETTE Palette() const { return palette_; }
  void SetPalette(HPALETTE palette);

  std::uint8_t* ScanLine(int row);
  int ScanLineBytes() const { return stride_; }
  HBITMAP Handle() const { return bitmap_; }
  TCanvas& Canvas() { return canvas_; }

  void Draw(TCanvas& canvas, const TRect& r) override;
  // A copy of `source`'s size, format, palette and pixels.
  void Assign(TBitmap& source);

  // A Windows bitmap file (bottom-up rows, 8 bits with a 256-entry table
  // or 32 bits); EFCreateError when it cannot be made.
  void SaveToFile(const std::string& file_name);

 private:
  void Recreate(int width, int height, TPixelFormat format);
  void ApplyPalette();

  int width_ = 0, height_ = 0, stride_ = 0;
  TPixelFormat format_ = pfDevice;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  HPALETTE palette_ = nullptr;
  TCanvas canvas_;
};

// A holder of one graphic (a bitmap here).
class TPicture : public TObject {
 public:
  std::string ClassName() const override { return "TPicture"; }
  // The held bitmap, made empty when there is none.
  TBitmap& Bitmap();
  TGraphic* Graphic() const { return bitmap_.get(); }
  int Width() const { return bitmap_ ? bitmap_->Width() : 0; }
  int Height() const { return bitmap_ ? bitmap_->Height() : 0; }
  void Clear();
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace vcl
