/*
 * Shows the frame buffer in an SDL2 window and turns SDL events into key presses and pointer
 * samples for the console. Open creates the window and its renderer, and a non-null renderer is
 * what marks the window as open. After that, Present uploads the picture when its generation
 * differs from the one last shown, and Pump drains the event queue. The two share shownGeneration,
 * which Pump resets to force a redraw. Without SDL2 the same class is built from stubs whose Open
 * fails.
 */
#include "console/SdlWindow.h"

#include <cstdlib>

#ifdef VEXO_HAVE_SDL2
#include <SDL.h>
#endif

#include <lib/Utf16.h>

namespace vexo::host {

#ifdef VEXO_HAVE_SDL2
namespace {

// One row of the key table: navigation and function keys carry a scan code and a zero character,
// while Enter, Tab and Backspace carry a character and scan code 0.
struct SdlKey {
  SDL_Keycode key;
  UINT16 scanCode;
  CHAR16 unicodeChar;
};
// Keys that arrive as key presses; printable characters arrive as text input instead.
constexpr SdlKey kSdlKeys[] = {
    {SDLK_UP, SCAN_UP, 0},          {SDLK_DOWN, SCAN_DOWN, 0},          {SDLK_RIGHT, SCAN_RIGHT, 0},
    {SDLK_LEFT, SCAN_LEFT, 0},      {SDLK_HOME, SCAN_HOME, 0},          {SDLK_END, SCAN_END, 0},
    {SDLK_INSERT, SCAN_INSERT, 0},  {SDLK_DELETE, SCAN_DELETE, 0},      {SDLK_PAGEUP, SCAN_PAGE_UP, 0},
    {SDLK_PAGEDOWN, SCAN_PAGE_DOWN, 0}, {SDLK_F1, SCAN_F1, 0},          {SDLK_F2, SCAN_F2, 0},
    {SDLK_F3, SCAN_F3, 0},          {SDLK_F4, SCAN_F4, 0},              {SDLK_F5, SCAN_F5, 0},
    {SDLK_F6, SCAN_F6, 0},          {SDLK_F7, SCAN_F7, 0},              {SDLK_F8, SCAN_F8, 0},
    {SDLK_F9, SCAN_F9, 0},          {SDLK_F10, SCAN_F10, 0},            {SDLK_F11, SCAN_F11, 0},
    {SDLK_F12, SCAN_F12, 0},        {SDLK_ESCAPE, SCAN_ESC, 0},         {SDLK_RETURN, 0, CHAR_CARRIAGE_RETURN},
    {SDLK_KP_ENTER, 0, CHAR_CARRIAGE_RETURN}, {SDLK_TAB, 0, CHAR_TAB},  {SDLK_BACKSPACE, 0, CHAR_BACKSPACE},
};

// Left and right modifiers stay separate, as both SDL and UEFI have a bit for each: left Ctrl with
// right Shift gives EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_SHIFT_PRESSED.
UINT32 ShiftState(Uint16 mod) {
  UINT32 s = 0;
  if (mod & KMOD_LSHIFT) s |= EFI_LEFT_SHIFT_PRESSED;
  if (mod & KMOD_RSHIFT) s |= EFI_RIGHT_SHIFT_PRESSED;
  if (mod & KMOD_LCTRL) s |= EFI_LEFT_CONTROL_PRESSED;
  if (mod & KMOD_RCTRL) s |= EFI_RIGHT_CONTROL_PRESSED;
  if (mod & KMOD_LALT) s |= EFI_LEFT_ALT_PRESSED;
  if (mod & KMOD_RALT) s |= EFI_RIGHT_ALT_PRESSED;
  if (mod & KMOD_LGUI) s |= EFI_LEFT_LOGO_PRESSED;
  if (mod & KMOD_RGUI) s |= EFI_RIGHT_LOGO_PRESSED;
  return s;
}

// The valid bit is set even when both locks are off, so that a reader can tell "off" from "not
// reported".
EFI_KEY_TOGGLE_STATE Toggles(Uint16 mod) {
  EFI_KEY_TOGGLE_STATE t = EFI_TOGGLE_STATE_VALID;
  if (mod & KMOD_NUM) t |= EFI_NUM_LOCK_ACTIVE;
  if (mod & KMOD_CAPS) t |= EFI_CAPS_LOCK_ACTIVE;
  return t;
}

// The default case takes the left button and also extra ones, such as side buttons.
PointerButton ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_RIGHT:
      return PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE:
      return PointerButton::Third;
    default:
      return PointerButton::Primary;
  }
}

}  // namespace

struct SdlWindow::Impl {
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_Texture *texture = nullptr;
  // Size the texture was created with; Present compares it with the screen to notice a resolution
  // change.
  UINT32 textureW = 0, textureH = 0;
  // All ones stands for "nothing shown yet", so the next Present draws.
  uint64_t shownGeneration = ~0ull;
  // Set once SDL_InitSubSystem has succeeded, so that Close balances it with exactly one
  // SDL_QuitSubSystem.
  bool sdlStarted = false;
};

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}
SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(const std::string &title, UINT32 width, UINT32 height, std::string *error) {
  // Without a display SDL may still start an off-screen driver, which nobody can see or answer.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    if (error != nullptr) *error = "no display";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  impl_->sdlStarted = true;
  // Start at a size that fits a typical desktop; the frame is scaled to the window.
  const int w = static_cast<int>(width > 1280 ? width / 2 : width), h = static_cast<int>(width > 1280 ? height / 2 : height);
  // The width alone decides the size, and both sides are halved together to keep the proportions:
  // 1920 x 1080 opens as 960 x 540, while a screen 1280 wide opens at full size.
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE);
  if (impl_->window != nullptr) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  // The first attempt leaves the choice of driver to SDL; the software renderer is the fallback
  // when that gives nothing.
  if (impl_->window != nullptr && impl_->renderer == nullptr) {
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  }
  // A null renderer covers a failed window as well. The error text is copied before Close, whose
  // SDL calls could replace it.
  if (impl_->renderer == nullptr) {
    if (error != nullptr) *error = SDL_GetError();
    Close();
    return false;
  }
  // SDL reads this hint when a texture is created, so it has to be set before the first Present.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_StartTextInput();
  // A board's screen has no cursor of its own: over the window only the one the setup draws shows.
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool SdlWindow::IsOpen() const { return impl_->renderer != nullptr; }

bool SdlWindow::HostCursorShown() const { return IsOpen() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void SdlWindow::Present(const FrameBuffer &screen) {
  if (!IsOpen() || screen.Width() == 0 || screen.Generation() == impl_->shownGeneration) return;
  // The texture has a fixed size, so a change of resolution needs a new one.
  if (impl_->texture == nullptr || impl_->textureW != screen.Width() || impl_->textureH != screen.Height()) {
    if (impl_->texture != nullptr) SDL_DestroyTexture(impl_->texture);
    // Blue, green, red, reserved in memory is SDL's 32-bit RGB888 on a little-endian machine.
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                       static_cast<int>(screen.Width()), static_cast<int>(screen.Height()));
    // The shown generation stays as it was, so the next call tries again.
    if (impl_->texture == nullptr) return;
    impl_->textureW = screen.Width();
    impl_->textureH = screen.Height();
    // SDL scales the logical size to the window and also converts mouse event positions back to
    // it, so Pump receives coordinates in frame buffer pixels whatever the window's size.
    SDL_RenderSetLogicalSize(impl_->renderer, static_cast<int>(screen.Width()), static_cast<int>(screen.Height()));
  }
  // The pitch is in bytes, four for each pixel: 7680 for a screen 1920 wide.
  SDL_UpdateTexture(impl_->texture, nullptr, screen.Data(), static_cast<int>(screen.Width() * 4));
  // Clearing also blackens the bars beside the picture when the window's proportions differ from
  // the screen's.
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
  impl_->shownGeneration = screen.Generation();
  ++framesShown_;
}

bool SdlWindow::Pump(HostConsole &console) {
  if (!IsOpen()) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        // The window's content may be lost although the frame buffer has not changed; forgetting
        // the generation makes the next Present draw it again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) impl_->shownGeneration = ~0ull;
        break;
      case SDL_KEYDOWN: {
        console.Keyboard().SetToggleState(Toggles(e.key.keysym.mod));
        for (const SdlKey &k : kSdlKeys) {
          if (k.key == e.key.keysym.sym) {
            console.Keyboard().Press(k.scanCode, k.unicodeChar, ShiftState(e.key.keysym.mod));
            break;
          }
        }
        // Control and Alt combinations give no text input event: pass the letter itself.
        const bool chord = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        // In this range SDL key codes equal ASCII, and letters are lower case: Ctrl+C arrives as
        // 'c' with a control bit, not as 0x03. Delete is 0x7F and stays out, because the table has
        // already handled it.
        if (chord && e.key.keysym.sym >= SDLK_SPACE && e.key.keysym.sym < 0x7F) {
          console.Keyboard().Press(0, static_cast<CHAR16>(e.key.keysym.sym), ShiftState(e.key.keysym.mod));
        }
        break;
      }
      case SDL_TEXTINPUT: {
        // The key-down case has already passed such a chord on; taking its text too would type it
        // twice.
        if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
        const UINT32 shift = ShiftState(static_cast<Uint16>(SDL_GetModState()));
        // One event can hold several characters; each UTF-16 unit becomes a press of its own.
        for (CHAR16 ch : Utf8ToUtf16(e.text.text)) console.Keyboard().Press(0, ch, shift);
        break;
      }
      case SDL_MOUSEMOTION:
        console.Pointer().MoveTo(e.motion.x, e.motion.y);
        break;
      // A button event carries its position: one reading, as a board's pointer reports it.
      case SDL_MOUSEBUTTONDOWN:
        console.Pointer().PressAt(e.button.x, e.button.y, ButtonOf(e.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        console.Pointer().ReleaseAt(e.button.x, e.button.y, ButtonOf(e.button.button));
        break;
      case SDL_MOUSEWHEEL:
        // SDL counts a roll away from the user as positive, which matches the sign that Wheel
        // expects.
        console.Pointer().Wheel(e.wheel.y);
        break;
      default:
        break;
    }
  }
  return true;
}

// The order matters: destroying a renderer frees its textures too, so the texture has to go first.
// Cleared pointers make a second call harmless, as when Open fails and the destructor runs later.
void SdlWindow::Close() {
  if (impl_->texture != nullptr) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer != nullptr) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  impl_->texture = nullptr;
  impl_->renderer = nullptr;
  impl_->window = nullptr;
  if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  impl_->sdlStarted = false;
}

#else  // built without SDL2: there is never a window

// An empty Impl lets the header's unique_ptr member serve both builds unchanged.
struct SdlWindow::Impl {};
SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}
SdlWindow::~SdlWindow() = default;
bool SdlWindow::Open(const std::string &, UINT32, UINT32, std::string *error) {
  if (error != nullptr) *error = "built without SDL2";
  return false;
}
bool SdlWindow::IsOpen() const { return false; }
bool SdlWindow::HostCursorShown() const { return false; }
void SdlWindow::Present(const FrameBuffer &) {}
// Returns the same result as for a closed window, so a loop that runs until Pump fails ends at
// once.
bool SdlWindow::Pump(HostConsole &) { return false; }
void SdlWindow::Close() {}

#endif

}  // namespace vexo::host
