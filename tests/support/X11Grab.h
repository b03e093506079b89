#pragma once
// A window's pixels read off the X server (the root window: the whole screen), for tests that
// look at what a program shows whoever drew it. Header-only: only tests that link Xlib include it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "tests/support/Snapshot.h"

inline TSnapshot GrabX11Window(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return TSnapshot::FromTopDownRgba(0, 0, {});
  const int width = attributes.width, height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return TSnapshot::FromTopDownRgba(0, 0, {});
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return uint8_t(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      out[0] = channel(p, image->red_mask);
      out[1] = channel(p, image->green_mask);
      out[2] = channel(p, image->blue_mask);
      out[3] = 255;
    }
  XDestroyImage(image);
  return TSnapshot::FromTopDownRgba(width, height, rgba);
}
