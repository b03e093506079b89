#include "platform/X11MessageBox.h"

#include "platform/Latin1.h"
#include "platform/MessageBox.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Xlib's default error handler ends the process; a box that meets an error (a focus request
// the server refuses, say) must only be drawn less well.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class TErrorHandlerScope {
public:
  TErrorHandlerScope() : previous_(XSetErrorHandler(IgnoreXError)) {}
  ~TErrorHandlerScope() { XSetErrorHandler(previous_); }
  TErrorHandlerScope(const TErrorHandlerScope&) = delete;
  TErrorHandlerScope& operator=(const TErrorHandlerScope&) = delete;

private:
  XErrorHandler previous_;
};

// Proportional faces first; "fixed" is built into every X server.
constexpr const char* kFonts[] = {
    "-*-helvetica-medium-r-normal--*-120-*-*-p-*-iso8859-1",
    "-*-*-medium-r-normal--*-120-*-*-p-*-iso8859-1",
    "-*-*-medium-r-*--*-120-*-*-*-*-iso8859-1",
    "fixed",
};

unsigned long Colour(Display* display, int screen, unsigned rgb) {
  XColor colour{};
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (XAllocColor(display, DefaultColormap(display, screen), &colour)) return colour.pixel;
  return (rgb & 0x808080) ? WhitePixel(display, screen) : BlackPixel(display, screen);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  for (;;) {
    const size_t end = rest.find('\n');
    std::string line = Utf8ToLatin1(rest.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

int TextWidth(XFontStruct* font, const std::string& s) { return XTextWidth(font, s.data(), int(s.size())); }

struct TBoxLayout {
  int width = 0, height = 0;
  int margin = 0, lineHeight = 0, textLeft = 0, textTop = 0;
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
};

TBoxLayout Layout(XFontStruct* font, const std::vector<std::string>& lines) {
  TBoxLayout l;
  const int fontHeight = font->ascent + font->descent;
  l.margin = std::max(12, fontHeight);
  l.lineHeight = fontHeight + 2;
  const int stripe = 6;  // the coloured edge that tells the kind
  l.textLeft = stripe + l.margin;
  l.textTop = l.margin;
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(font, line));
  l.buttonWidth = std::max(80, TextWidth(font, "OK") + 2 * l.margin);
  l.buttonHeight = fontHeight + 12;
  l.width = std::max(l.textLeft + textWidth + l.margin, l.buttonWidth + 2 * l.margin + stripe);
  l.width = std::max(l.width, 240);
  const int textBottom = l.textTop + int(lines.size()) * l.lineHeight;
  l.buttonX = stripe + (l.width - stripe - l.buttonWidth) / 2;
  l.buttonY = textBottom + l.margin;
  l.height = l.buttonY + l.buttonHeight + l.margin;
  return l;
}

bool InButton(const TBoxLayout& l, int x, int y) {
  return x >= l.buttonX && x < l.buttonX + l.buttonWidth && y >= l.buttonY && y < l.buttonY + l.buttonHeight;
}

void SetTitle(Display* display, Window window, const std::string& caption) {
  const std::string latin1 = Utf8ToLatin1(caption);
  XStoreName(display, window, latin1.c_str());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
}

// The X window of an SDL window on X11, else None.
Window OwnerWindow(SDL_Window* window) {
  if (!window) return None;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return None;
  return info.info.x11.window;
}


// The owner's rectangle in root coordinates; false when it has none on this display.
bool OwnerRect(Display* display, Window owner, TBoxRect& rect) {
  if (owner == None) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, owner, &attributes) || attributes.map_state != IsViewable) return false;
  Window child = None;
  if (!XTranslateCoordinates(display, owner, RootWindow(display, DefaultScreen(display)), 0, 0, &rect.x, &rect.y,
                             &child))
    return false;
  rect.width = attributes.width;
  rect.height = attributes.height;
  return true;
}

// The text wrapped so that the box fits the screen's width: the usual columns where they fit,
// fewer on a narrow screen.
std::vector<std::string> FittingLines(XFontStruct* font, const std::string& text, int screenWidth) {
  std::vector<std::string> lines;
  for (size_t columns = MessageBoxWidth;; columns -= std::min<size_t>(columns - 16, 8)) {
    lines = Lines(WrapMessageText(text, columns));
    if (Layout(font, lines).width <= screenWidth - 16 || columns <= 16) return lines;
  }
}

}  // namespace

TBoxRect PlaceMessageBox(int width, int height, const TBoxRect* owner, int screenWidth, int screenHeight) {
  const TBoxRect area = owner ? *owner : TBoxRect{0, 0, screenWidth, screenHeight};
  TBoxRect box{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
  box.x = std::max(0, std::min(box.x, screenWidth - width));
  box.y = std::max(0, std::min(box.y, screenHeight - height));
  return box;
}

TX11BoxResult ShowX11MessageBox(const std::string& text, const std::string& caption, TMessageBoxKind kind,
                                SDL_Window* owner, const std::atomic<bool>* interrupt) {
  const Window ownerWindow = OwnerWindow(owner);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return TX11BoxResult::NotShown;
  TErrorHandlerScope errors;
  XFontStruct* font = nullptr;
  for (const char* name : kFonts)
    if ((font = XLoadQueryFont(display, name)) != nullptr) break;
  if (!font) {
    XCloseDisplay(display);
    return TX11BoxResult::NotShown;
  }
  const int screen = DefaultScreen(display);
  const int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
  const std::vector<std::string> lines = FittingLines(font, text, screenWidth);
  const TBoxLayout l = Layout(font, lines);
  const unsigned long background = Colour(display, screen, 0xEEEEEE);
  const unsigned long ink = Colour(display, screen, 0x101010);
  const unsigned long buttonFace = Colour(display, screen, 0xD4D4D4);
  const unsigned long buttonPressed = Colour(display, screen, 0xB0B0B0);
  const unsigned long border = Colour(display, screen, 0x606060);
  const unsigned long stripe = Colour(display, screen,
                                      kind == TMessageBoxKind::Error     ? 0xC62828
                                      : kind == TMessageBoxKind::Warning ? 0xEF8F00
                                                                         : 0x1E63B0);

  // Placed here (centred on the owner, on the screen) and kept there by the hints: without a
  // window manager nothing else would place it, and one that honours the hints keeps it.
  TBoxRect ownerRect;
  const bool hasOwner = OwnerRect(display, ownerWindow, ownerRect);
  const TBoxRect place = PlaceMessageBox(l.width + 2, l.height + 2, hasOwner ? &ownerRect : nullptr, screenWidth,
                                         screenHeight);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), place.x, place.y,
                                            unsigned(l.width), unsigned(l.height), 1, border, background);
  SetTitle(display, window, caption);
  XClassHint classHint{};
  std::string className = kX11MessageBoxClass;
  classHint.res_name = className.data();
  classHint.res_class = className.data();
  XSetClassHint(display, window, &classHint);
  // A fixed size, where the box was put.
  if (XSizeHints* hints = XAllocSizeHints()) {
    hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints->x = place.x;
    hints->y = place.y;
    hints->min_width = hints->max_width = l.width;
    hints->min_height = hints->max_height = l.height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }
  const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
  if (ownerWindow != None) XSetTransientForHint(display, window, ownerWindow);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   StructureNotifyMask);

  // The focus as it was, given back when the box closes.
  Window previousFocus = None;
  int previousRevert = RevertToParent;
  XGetInputFocus(display, &previousFocus, &previousRevert);

  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetFont(display, gc, font->fid);
  bool pressed = false;
  const auto draw = [&] {
    XSetForeground(display, gc, background);
    XFillRectangle(display, window, gc, 0, 0, unsigned(l.width), unsigned(l.height));
    XSetForeground(display, gc, stripe);
    XFillRectangle(display, window, gc, 0, 0, 6, unsigned(l.height));
    XSetForeground(display, gc, ink);
    for (size_t i = 0; i < lines.size(); ++i)
      XDrawString(display, window, gc, l.textLeft, l.textTop + int(i) * l.lineHeight + font->ascent,
                  lines[i].data(), int(lines[i].size()));
    XSetForeground(display, gc, pressed ? buttonPressed : buttonFace);
    XFillRectangle(display, window, gc, l.buttonX, l.buttonY, unsigned(l.buttonWidth), unsigned(l.buttonHeight));
    XSetForeground(display, gc, border);
    XDrawRectangle(display, window, gc, l.buttonX, l.buttonY, unsigned(l.buttonWidth - 1),
                   unsigned(l.buttonHeight - 1));
    XSetForeground(display, gc, ink);
    const int labelX = l.buttonX + (l.buttonWidth - TextWidth(font, "OK")) / 2;
    const int labelY = l.buttonY + (l.buttonHeight - (font->ascent + font->descent)) / 2 + font->ascent;
    XDrawString(display, window, gc, labelX, labelY, "OK", 2);
    XFlush(display);
  };

  XMapRaised(display, window);
  TX11BoxResult result = TX11BoxResult::Closed;
  // A key closes the box when it is released in the box too: its release must not reach the
  // window that gets the focus back.
  KeySym keyDown = NoSymbol;
  const int connection = ConnectionNumber(display);
  for (bool open = true; open;) {
    if (interrupt && interrupt->load()) {
      result = TX11BoxResult::Interrupted;
      break;
    }
    if (!XPending(display)) {
      pollfd ready{connection, POLLIN, 0};
      poll(&ready, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
    case MapNotify:
      // Keys reach the box at once, with or without a window manager to give it the focus.
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
      break;
    case Expose:
      if (event.xexpose.count == 0) draw();
      break;
    case KeyPress: {
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      keyDown = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space ? key : NoSymbol;
      break;
    }
    case KeyRelease:
      if (keyDown != NoSymbol && XLookupKeysym(&event.xkey, 0) == keyDown) open = false;
      break;
    case ButtonPress:
      if (event.xbutton.button == Button1 && InButton(l, event.xbutton.x, event.xbutton.y)) {
        pressed = true;
        draw();
      }
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1 && pressed) {
        pressed = false;
        if (InButton(l, event.xbutton.x, event.xbutton.y)) open = false;
        else draw();
      }
      break;
    case ClientMessage:
      if (Atom(event.xclient.data.l[0]) == deleteWindow) open = false;
      break;
    default:
      break;
    }
  }
  // The focus goes back where it was while the box still has it (a window manager may have
  // moved it elsewhere meanwhile: then it stays there). A window gone meanwhile only makes an
  // error the handler ignores.
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == window && previousFocus != None) XSetInputFocus(display, previousFocus, previousRevert, CurrentTime);
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XFreeFont(display, font);
  XSync(display, False);
  XCloseDisplay(display);
  return result;
}
