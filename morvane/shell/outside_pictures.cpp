/*
 * Lays an 8-bit picture out as header, colours and pixels in a block the caller owns. One routine
 * measures a picture and yields 0 for an empty one; the other measures with it first, so nothing
 * is written unless the whole picture fits.
 */
#include "morvane/shell/outside_pictures.h"

#include <cstdlib>
#include <cstring>

namespace morvane::shell {

std::size_t PictureBytes(const SurfacePicture& picture) {
  if (picture.width <= 0 || picture.height == 0 || !picture.colours || !picture.bits) return 0;
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(std::labs(picture.height));
  return sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + pixels;
}

std::size_t PutPicture(unsigned char* block, std::size_t size, std::size_t at, const SurfacePicture& picture) {
  const std::size_t bytes = PictureBytes(picture);
  // Ruling out at > size first keeps size - at from wrapping around, as both are unsigned.
  if (!block || bytes == 0 || at > size || bytes > size - at) return 0;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  // An 8 by -4 picture takes 40 + 1024 + 32 bytes, which leaves 32 here.
  header.biSizeImage = static_cast<DWORD>(bytes - sizeof header - 256 * sizeof(RGBQUAD));
  unsigned char* out = block + at;
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;
  std::memcpy(out, picture.colours, 256 * sizeof(RGBQUAD));
  out += 256 * sizeof(RGBQUAD);
  std::memcpy(out, picture.bits, header.biSizeImage);
  return at + bytes;
}

}  // namespace morvane::shell
