// The pieces of the SDL display that need the X11 headers (kept apart: they define names such as
// Window, Bool and None that the layer's own headers use).
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

#include "sdl_display.h"

namespace plat::detail::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display;
}

}  // namespace
#endif

int X11ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (X11Info(window, &info)) return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLAT_HAVE_X11)
namespace {

// The window the frames are put into, with its graphics context; made on the first frame.
struct Target {
  SDL_Window* window = nullptr;
  Display* display = nullptr;
  ::Window xwindow = 0;
  GC gc = nullptr;
  bool usable = false;
};

Target& T() {
  static Target t;
  return t;
}

}  // namespace

bool X11PutRects(SDL_Window* window, void* pixels, int pitch, int width, int height, const SDL_Rect* rects,
                 int count) {
  Target& t = T();
  if (t.window != window) {
    X11ReleasePut();
    t.window = window;
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    t.display = info.info.x11.display;
    t.xwindow = info.info.x11.window;
    XWindowAttributes a{};
    // Only a 24-bit true-colour window takes the XRGB pixels as they are.
    if (!XGetWindowAttributes(t.display, t.xwindow, &a) || a.depth != 24 || !a.visual ||
        a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF) {
      return false;
    }
    t.gc = XCreateGC(t.display, t.xwindow, 0, nullptr);
    t.usable = t.gc != nullptr;
  }
  if (!t.usable) return false;
  XImage image;
  std::memset(&image, 0, sizeof image);
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = static_cast<char*>(pixels);
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = 24;
  image.bytes_per_line = pitch;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  if (!XInitImage(&image)) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(t.display, t.xwindow, t.gc, &image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  }
  XFlush(t.display);
  return true;
}

void X11ReleasePut() {
  Target& t = T();
  if (t.gc) XFreeGC(t.display, t.gc);
  t = Target{};
}
#else
bool X11PutRects(SDL_Window*, void*, int, int, int, const SDL_Rect*, int) { return false; }
void X11ReleasePut() {}
#endif

}  // namespace plat::detail::sdl
