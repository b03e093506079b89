#include "platform/X11MessageBox.h"

#include "platform/Latin1.h"
#include "platform/MessageBox.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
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
// The caption's face; without one, the text's face is drawn twice, a pixel apart.
constexpr const char* kBoldFonts[] = {
    "-*-helvetica-bold-r-normal--*-120-*-*-p-*-iso8859-1",
    "-*-*-bold-r-normal--*-120-*-*-p-*-iso8859-1",
    "-*-*-bold-r-*--*-120-*-*-*-*-iso8859-1",
};

// The first of the faces the server has, or null.
template <size_t N>
XFontStruct* LoadFirstFont(Display* display, const char* const (&names)[N]) {
  for (const char* name : names)
    if (XFontStruct* font = XLoadQueryFont(display, name)) return font;
  return nullptr;
}

bool KeyBit(const char keys[32], unsigned code) { return code < 256 && (keys[code / 8] >> (code % 8)) & 1; }
void ClearKeyBit(char keys[32], unsigned code) {
  if (code < 256) keys[code / 8] = char(keys[code / 8] & ~(1 << (code % 8)));
}

// SDL's key for an X key's unshifted symbol, or SDLK_UNKNOWN: the keys a player may hold on a box.
SDL_Keycode SdlKey(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return SDL_Keycode(sym >= 'A' && sym <= 'Z' ? sym - 'A' + 'a' : sym);
  if (sym >= XK_F1 && sym <= XK_F12) return SDL_Keycode(SDLK_F1 + int(sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return SDL_Keycode(sym == XK_KP_0 ? SDLK_KP_0 : SDLK_KP_1 + int(sym - XK_KP_1));
  static const struct {
    KeySym x;
    SDL_Keycode sdl;
  } table[] = {
      {XK_Return, SDLK_RETURN},     {XK_KP_Enter, SDLK_KP_ENTER}, {XK_Escape, SDLK_ESCAPE},
      {XK_BackSpace, SDLK_BACKSPACE}, {XK_Tab, SDLK_TAB},         {XK_ISO_Left_Tab, SDLK_TAB},
      {XK_Delete, SDLK_DELETE},     {XK_Insert, SDLK_INSERT},     {XK_Home, SDLK_HOME},
      {XK_End, SDLK_END},           {XK_Page_Up, SDLK_PAGEUP},    {XK_Page_Down, SDLK_PAGEDOWN},
      {XK_Left, SDLK_LEFT},         {XK_Right, SDLK_RIGHT},       {XK_Up, SDLK_UP},
      {XK_Down, SDLK_DOWN},         {XK_Shift_L, SDLK_LSHIFT},    {XK_Shift_R, SDLK_RSHIFT},
      {XK_Control_L, SDLK_LCTRL},   {XK_Control_R, SDLK_RCTRL},   {XK_Alt_L, SDLK_LALT},
      {XK_Alt_R, SDLK_RALT},        {XK_Super_L, SDLK_LGUI},      {XK_Super_R, SDLK_RGUI},
      {XK_Caps_Lock, SDLK_CAPSLOCK}, {XK_KP_Add, SDLK_KP_PLUS},   {XK_KP_Subtract, SDLK_KP_MINUS},
      {XK_KP_Multiply, SDLK_KP_MULTIPLY}, {XK_KP_Divide, SDLK_KP_DIVIDE}, {XK_KP_Insert, SDLK_KP_0},
      {XK_KP_End, SDLK_KP_1},       {XK_KP_Down, SDLK_KP_2},      {XK_KP_Next, SDLK_KP_3},
      {XK_KP_Left, SDLK_KP_4},      {XK_KP_Begin, SDLK_KP_5},     {XK_KP_Right, SDLK_KP_6},
      {XK_KP_Home, SDLK_KP_7},      {XK_KP_Up, SDLK_KP_8},        {XK_KP_Prior, SDLK_KP_9},
      {XK_KP_Delete, SDLK_KP_PERIOD},
  };
  for (const auto& entry : table)
    if (entry.x == sym) return entry.sdl;
  return SDLK_UNKNOWN;
}

// The keys down now, as SDL's scancodes (SDL's keymap names them: only with its video running).
std::vector<SDL_Scancode> HeldKeys(Display* display) {
  std::vector<SDL_Scancode> held;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return held;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  for (unsigned code = 8; code < 256; ++code) {
    if (!KeyBit(keys, code)) continue;
    const SDL_Keycode key = SdlKey(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
    if (key == SDLK_UNKNOWN) continue;
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    if (scancode != SDL_SCANCODE_UNKNOWN) held.push_back(scancode);
  }
  return held;
}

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
  int sign = 0;                     // the kind's sign: a square at (margin, margin)
  int captionX = 0, captionY = 0;   // the caption's baseline
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
};

// The caption beside the kind's sign at the top; the text below the caption, in line with it;
// the button centred below.
TBoxLayout Layout(XFontStruct* font, XFontStruct* bold, const std::string& caption,
                  const std::vector<std::string>& lines) {
  TBoxLayout l;
  const int fontHeight = font->ascent + font->descent;
  const int captionHeight = bold->ascent + bold->descent;
  l.margin = std::max(12, fontHeight);
  l.lineHeight = fontHeight + 2;
  l.sign = std::max(32, 2 * fontHeight);
  l.textLeft = l.margin + l.sign + l.margin * 3 / 4;
  l.captionX = l.textLeft;
  l.captionY = l.margin + (l.sign - captionHeight) / 2 + bold->ascent;
  l.textTop = l.margin + std::max(l.sign, captionHeight) + l.margin / 2;
  int textWidth = TextWidth(bold, caption) + (bold == font ? 1 : 0);
  for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(font, line));
  l.buttonWidth = std::max(80, TextWidth(font, "OK") + 2 * l.margin);
  l.buttonHeight = fontHeight + 12;
  l.width = std::max(l.textLeft + textWidth + l.margin, l.buttonWidth + 2 * l.margin);
  l.width = std::max(l.width, 240);
  const int textBottom = l.textTop + int(lines.size()) * l.lineHeight;
  l.buttonX = (l.width - l.buttonWidth) / 2;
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
std::vector<std::string> FittingLines(XFontStruct* font, XFontStruct* bold, const std::string& caption,
                                      const std::string& text, int screenWidth) {
  std::vector<std::string> lines;
  for (size_t columns = MessageBoxWidth;; columns -= std::min<size_t>(columns - 16, 8)) {
    lines = Lines(WrapMessageText(text, columns));
    if (Layout(font, bold, caption, lines).width <= screenWidth - 16 || columns <= 16) return lines;
  }
}

// The kind's sign in the square of side size at (x, y): a red disc with a white cross (error),
// an amber triangle with a dark "!" (warning), a blue disc with a white "i" (information).
void DrawSign(Display* display, Window window, GC gc, int screen, TMessageBoxKind kind, int x, int y, int size) {
  const unsigned long white = Colour(display, screen, 0xFFFFFF);
  const int stroke = std::max(3, size / 8);
  const auto at = [&](double f) { return int(f * size + 0.5); };
  if (kind == TMessageBoxKind::Warning) {
    XPoint corners[3] = {{short(x + size / 2), short(y)}, {short(x + size - 1), short(y + size - 2)},
                         {short(x), short(y + size - 2)}};
    XSetForeground(display, gc, Colour(display, screen, 0xF0A000));
    XFillPolygon(display, window, gc, corners, 3, Convex, CoordModeOrigin);
    XSetForeground(display, gc, Colour(display, screen, 0x202020));
    const int left = x + (size - stroke) / 2;
    XFillRectangle(display, window, gc, left, y + at(0.30), unsigned(stroke), unsigned(at(0.34)));
    XFillRectangle(display, window, gc, left, y + at(0.72), unsigned(stroke), unsigned(stroke));
    return;
  }
  const bool error = kind == TMessageBoxKind::Error;
  XSetForeground(display, gc, Colour(display, screen, error ? 0xC62828 : 0x1E63B0));
  XFillArc(display, window, gc, x, y, unsigned(size), unsigned(size), 0, 360 * 64);
  XSetForeground(display, gc, white);
  if (error) {
    XSetLineAttributes(display, gc, unsigned(stroke), LineSolid, CapRound, JoinRound);
    XDrawLine(display, window, gc, x + at(0.32), y + at(0.32), x + at(0.68), y + at(0.68));
    XDrawLine(display, window, gc, x + at(0.68), y + at(0.32), x + at(0.32), y + at(0.68));
    XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
  } else {
    const int left = x + (size - stroke) / 2;
    XFillRectangle(display, window, gc, left, y + at(0.20), unsigned(stroke), unsigned(stroke));
    XFillRectangle(display, window, gc, left, y + at(0.40), unsigned(stroke), unsigned(at(0.40)));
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
                                SDL_Window* owner, const std::atomic<bool>* interrupt,
                                std::vector<SDL_Scancode>* heldAtClose) {
  const Window ownerWindow = OwnerWindow(owner);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return TX11BoxResult::NotShown;
  TErrorHandlerScope errors;
  XFontStruct* font = LoadFirstFont(display, kFonts);
  if (!font) {
    XCloseDisplay(display);
    return TX11BoxResult::NotShown;
  }
  XFontStruct* boldFont = LoadFirstFont(display, kBoldFonts);
  XFontStruct* bold = boldFont ? boldFont : font;
  // The server's repeats of a held key come as presses alone, not as release and press: a held
  // key closes the box once, at its real release.
  Bool detectableRepeat = False;
  XkbSetDetectableAutoRepeat(display, True, &detectableRepeat);
  // Keys down as the box appears were meant for what was there before: their repeats and
  // releases do not close it.
  char heldBefore[32] = {};
  XQueryKeymap(display, heldBefore);
  const int screen = DefaultScreen(display);
  const int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
  const std::string captionLatin1 = Utf8ToLatin1(caption);
  const std::vector<std::string> lines = FittingLines(font, bold, captionLatin1, text, screenWidth);
  const TBoxLayout l = Layout(font, bold, captionLatin1, lines);
  const unsigned long background = Colour(display, screen, 0xEEEEEE);
  const unsigned long ink = Colour(display, screen, 0x101010);
  const unsigned long buttonFace = Colour(display, screen, 0xD4D4D4);
  const unsigned long buttonPressed = Colour(display, screen, 0xB0B0B0);
  const unsigned long border = Colour(display, screen, 0x606060);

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
    DrawSign(display, window, gc, screen, kind, l.margin, l.margin, l.sign);
    XSetForeground(display, gc, ink);
    XSetFont(display, gc, bold->fid);
    const int captionLength = int(captionLatin1.size());
    XDrawString(display, window, gc, l.captionX, l.captionY, captionLatin1.data(), captionLength);
    if (!boldFont) XDrawString(display, window, gc, l.captionX + 1, l.captionY, captionLatin1.data(), captionLength);
    XSetFont(display, gc, font->fid);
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
  unsigned keyDown = 0;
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
      const unsigned code = event.xkey.keycode;
      if (KeyBit(heldBefore, code)) break;
      if (code == keyDown) break;  // a repeat
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      keyDown = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space ? code : 0;
      break;
    }
    case KeyRelease: {
      const unsigned code = event.xkey.keycode;
      if (KeyBit(heldBefore, code)) {
        ClearKeyBit(heldBefore, code);
        break;
      }
      // Where the server cannot tell repeats apart, a repeat is a release and a press of the same
      // key at the same time.
      if (!detectableRepeat && XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event.xkey.time) break;
      }
      if (keyDown != 0 && code == keyDown) open = false;
      break;
    }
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
  if (heldAtClose) *heldAtClose = HeldKeys(display);
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XFreeFont(display, font);
  if (boldFont) XFreeFont(display, boldFont);
  XSync(display, False);
  XCloseDisplay(display);
  return result;
}
