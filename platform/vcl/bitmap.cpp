/*
 * Keeps an image in a DIB section selected into a private memory DC, so the same pixels can be
 * drawn on through the canvas and reached as raw rows. SetSize, SetPixelFormat and Assign go
 * through Recreate, which builds the new surface, carries over what it can and gives the DC back
 * to the canvas. SetPalette stores the palette and rewrites the colour table of an 8-bit surface.
 * These changes end in Changed, which fires OnChange, and TPicture passes that on as its own.
 */
#include "platform/vcl/bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/streams.h"

namespace vcl {

namespace {

// BITMAPINFO declares room for a single colour. This has the same layout with all 256, so it can
// be cast to BITMAPINFO for an 8-bit surface.
struct Info8 {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// Returns at most 256 entries, which is what Info8 can hold. A null or unreadable palette gives
// the full grey ramp, while a 16-colour palette gives just its 16 entries, so callers must not
// assume 256.
std::vector<PALETTEENTRY> Entries(HPALETTE palette) {
  std::vector<PALETTEENTRY> entries(256);
  const UINT count = palette ? GetPaletteEntries(palette, 0, 256, entries.data()) : 0;
  if (count == 0) {
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<BYTE>(i);
      entries[static_cast<std::size_t>(i)] = PALETTEENTRY{v, v, v, 0};
    }
    return entries;
  }
  entries.resize(count);
  return entries;
}

HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
  // LOGPALETTE ends in a one-entry array that the real entries run past, hence a raw block sized
  // for them all.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(palette->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
  return CreatePalette(palette);
}

// Low byte first, as bitmap files need whatever the host's byte order: Put32 of 0x12345678 writes
// 78 56 34 12.
void Put16(std::vector<BYTE>& out, std::uint32_t v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas has its pen, brush and font selected into dc_, and as a member it is destroyed
  // after this body. It must let go now, while the DC still exists.
  canvas_.SetHandle(nullptr);
  if (dc_) {
    // A bitmap cannot be deleted while a DC holds it, so the DC's first bitmap goes back in before
    // bitmap_ is deleted.
    SelectObject(dc_, old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  if (palette_) DeleteObject(palette_);
}

void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  Recreate(width, height, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  Recreate(width_, height_, format);
}

void TBitmap::Recreate(int width, int height, TPixelFormat format) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  if (width > 0 && height > 0) {
    Info8 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A negative height makes the rows run top-down in memory, which is what lets ScanLine(0) be
    // the top row.
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = format == pf8bit ? 8 : 32;
    info.header.biCompression = BI_RGB;
    if (format == pf8bit) {
      const std::vector<PALETTEENTRY> entries = Entries(palette_);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        info.colours[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
      }
    }
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Nothing in the object has changed yet, so a failed allocation leaves the old surface usable.
    if (!bitmap) throw EOutOfResources("Out of system resources");
  }
  if (!dc_) dc_ = CreateCompatibleDC(nullptr);
  canvas_.SetHandle(nullptr);
  HDC old_dc = nullptr;
  // Pixels are copied only between surfaces of the same format. Otherwise the old bitmap is just
  // taken out of dc_ so that it can be deleted below.
  if (bitmap_ && bitmap && format == format_) {
    // Keep the pixels that still fit.
    old_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(old_dc, bitmap);
    // A bitmap can be selected into one DC at a time, so the old one leaves dc_ before the
    // temporary source DC takes it.
    SelectObject(dc_, old_bitmap_);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ previous_source = SelectObject(source, bitmap_);
    BitBlt(old_dc, 0, 0, std::min(width, width_), std::min(height, height_), source, 0, 0, SRCCOPY);
    SelectObject(source, previous_source);
    DeleteDC(source);
    SelectObject(old_dc, previous);
    DeleteDC(old_dc);
  } else if (bitmap_) {
    SelectObject(dc_, old_bitmap_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  bits_ = static_cast<std::uint8_t*>(bits);
  width_ = bitmap ? width : 0;
  height_ = bitmap ? height : 0;
  format_ = format;
  // Rows are padded to whole 32-bit units. An 8-bit row 5 pixels wide has 40 bits: (40 + 31) / 32
  // = 2 units, so 8 bytes.
  stride_ = bitmap ? ((width * (format == pf8bit ? 8 : 32) + 31) / 32) * 4 : 0;
  if (bitmap_) {
    HGDIOBJ previous = SelectObject(dc_, bitmap_);
    // Kept from the first selection only: this is the DC's own bitmap, needed whenever ours has to
    // come out.
    if (!old_bitmap_) old_bitmap_ = previous;
  }
  canvas_.SetHandle(dc_);
  ApplyPalette();
  Changed();
}

void TBitmap::SetPalette(HPALETTE palette) {
  // Without this test, setting the palette already held would delete it and then keep the dead
  // handle.
  if (palette == palette_) return;
  if (palette_) DeleteObject(palette_);
  palette_ = palette;
  if (format_ == pf8bit && bitmap_) {
    const std::vector<PALETTEENTRY> entries = Entries(palette_);
    std::vector<RGBQUAD> table(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    SetDIBColorTable(dc_, 0, static_cast<UINT>(table.size()), table.data());
  }
  ApplyPalette();
  Changed();
}

void TBitmap::ApplyPalette() {
  // A palette may be set before the bitmap has a size; Recreate calls this again once there is a
  // DC.
  if (!dc_ || !palette_) return;
  SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
}

// Row 2 with a stride of 8 starts 16 bytes in. An empty bitmap throws for every row. The pointer
// lasts until the surface is next recreated, by a new size, a new format or Assign.
std::uint8_t* TBitmap::ScanLine(int row) {
  if (!bits_ || row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
  return bits_ + static_cast<std::ptrdiff_t>(row) * stride_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) {
  if (!bitmap_ || !canvas.Handle()) return;
  if (palette_) {
    SelectPalette(canvas.Handle(), palette_, FALSE);
    RealizePalette(canvas.Handle());
  }
  SetStretchBltMode(canvas.Handle(), COLORONCOLOR);
  StretchBlt(canvas.Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, dc_, 0, 0, width_, height_,
             canvas.CopyMode);
}

void TBitmap::Assign(TBitmap& source) {
  // The palette is copied, since each bitmap deletes its own. It comes first so that Recreate
  // fills the new colour table from it.
  SetPalette(source.palette_ ? MakePalette(Entries(source.palette_)) : nullptr);
  // Dropping to an empty surface first spares Recreate from copying old pixels that are about to
  // be overwritten.
  Recreate(0, 0, source.format_);
  Recreate(source.width_, source.height_, source.format_);
  // Equal width and format give equal strides, so whole rows can be copied. OnChange has already
  // fired during the steps above; the last call comes with the pixels in place.
  for (int y = 0; y < height_; ++y) std::memcpy(ScanLine(y), source.ScanLine(y), static_cast<std::size_t>(stride_));
  Changed();
}

void TBitmap::SaveToFile(const std::string& file_name) {
  const bool eight = format_ == pf8bit;
  const std::uint32_t table = eight ? 256 * 4 : 0;
  // File header, info header and colour table: 14 + 40 + 1024 = 1078 bytes for 8 bits, 54
  // otherwise. A 256 by 64 8-bit image adds 16384, making a file of 17462 bytes.
  const std::uint32_t offset = 14 + 40 + table;
  const std::uint32_t image = static_cast<std::uint32_t>(stride_) * static_cast<std::uint32_t>(height_);
  std::vector<BYTE> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + image);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width_));
  Put32(out, static_cast<std::uint32_t>(height_));  // bottom-up, as files keep it
  Put16(out, 1);
  Put16(out, eight ? 8 : 32);
  Put32(out, BI_RGB);
  Put32(out, image);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, eight ? 256 : 0);
  Put32(out, 0);
  if (eight) {
    std::vector<PALETTEENTRY> entries = Entries(palette_);
    // The header promises 256 colours, so a shorter palette is filled up with black.
    entries.resize(256, PALETTEENTRY{0, 0, 0, 0});
    for (const PALETTEENTRY& e : entries) {
      out.push_back(e.peBlue);
      out.push_back(e.peGreen);
      out.push_back(e.peRed);
      out.push_back(0);
    }
  }
  // The positive height in the header means bottom row first, so the rows go out in reverse. Their
  // padding to 4 bytes is the file's own rule too.
  for (int y = height_ - 1; y >= 0; --y) {
    const std::uint8_t* row = ScanLine(y);
    out.insert(out.end(), row, row + stride_);
  }
  TFileStream file(file_name, fmCreate);
  file.WriteBuffer(out.data(), static_cast<long>(out.size()));
}

TBitmap& TPicture::Bitmap() {
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    // The handler keeps this picture's address, so the picture must stay where it is while it
    // holds the bitmap. Replacing the bitmap's OnChange cuts the picture's off.
    bitmap_->OnChange = [this](TObject*) { Fire(OnChange, this); };
  }
  return *bitmap_;
}

void TPicture::Clear() {
  // References from Bitmap() are dead after this, and the next call makes a fresh, empty bitmap.
  // OnChange fires even if nothing was held.
  bitmap_.reset();
  Fire(OnChange, this);
}

}  // namespace vcl
