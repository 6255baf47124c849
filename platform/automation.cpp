/*
 * Turns the automation command-line options into settings and drives a run frame by frame with
 * them. ParseAutomationOptions fills an AutomationOptions from argv. Configure then installs a
 * fixed-step or real clock, seeds the random generator, loads the script, opens the trace and
 * resets the frame counter to 1. Each frame, BeginFrame injects the script's events for the
 * current frame and DrawsFrame says whether drawing is wanted. FinishFrame then saves that frame's
 * screenshots through SaveRendererPicture and CaptureRenderer, advances the clock and the counter,
 * and reports whether the --frames limit has been run.
 */
#include "platform/automation.h"

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <SDL2/SDL_image.h>

#include <charconv>
#include <limits>

namespace platform {
namespace {

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  // Only text that from_chars consumes entirely is accepted, so "12x" or " 12" fail; an empty
  // string fails at once, and an out-of-range value fails through the error code.
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

bool ParseAutomationOptions(int argc, const char* const* argv, AutomationOptions& options,
                            std::vector<std::string>& rest, std::string& error) {
  // Only these exact names are taken; any other argument, a misspelt option included, goes to rest
  // untouched.
  static constexpr std::string_view kNames[] = {"--root", "--seed", "--fixed-step", "--frames",
                                                "--script", "--screenshot", "--trace", "--web-script", "--draw"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    std::string_view name = arg, value;
    bool hasValue = false;
    // Only an argument starting with "--" that holds '=' is split: "--seed=7" gives name "--seed"
    // and value "7", and "--seed=" gives an empty value that counts as given and is then rejected
    // below.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    bool known = false;
    for (std::string_view n : kNames) known = known || n == name;
    if (!known) {
      rest.emplace_back(arg);
      continue;
    }
    // Without '=' the next argument is consumed as the value even when it looks like an option:
    // "--frames --seed" makes "--seed" the value of --frames, which then fails to parse.
    if (!hasValue) {
      if (i + 1 >= argc || !argv[i + 1]) {
        error = std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    // Built before the checks so that every branch reports the same message.
    const std::string bad = "bad value for " + std::string(name) + ": \"" + std::string(value) + "\"";
    if (name == "--root") {
      if (value.empty()) { error = bad; return false; }
      options.root = value;
    } else if (name == "--seed") {
      uint64_t seed = 0;
      if (!ParseNumber(value, seed)) { error = bad; return false; }
      options.seed = seed;
    } else if (name == "--fixed-step") {
      // The value 0, which Configure reads as real time, cannot be given here; it is only the
      // default.
      if (!ParseNumber(value, options.fixedStepMs) || options.fixedStepMs < 1 || options.fixedStepMs > 10000) {
        error = bad + " (1 to 10000 ms)";
        return false;
      }
    } else if (name == "--frames") {
      // Likewise 0, meaning no limit, is only the default; any given count must be at least 1.
      if (!ParseNumber(value, options.frames) || options.frames < 1) { error = bad; return false; }
    } else if (name == "--script") {
      if (value.empty()) { error = bad; return false; }
      options.script = value;
    } else if (name == "--trace") {
      if (value.empty()) { error = bad; return false; }
      options.trace = value;
    } else if (name == "--web-script") {
      if (value.empty()) { error = bad; return false; }
      options.webScript = value;
    } else if (name == "--draw") {
      if (value != "all" && value != "shots") { error = bad + " (all or shots)"; return false; }
      options.drawShotsOnly = value == "shots";
    } else {  // --screenshot N:FILE
      // Split at the first colon: "30:a:b.png" gives frame 30 and path "a:b.png". A missing colon,
      // a non-number, a frame below 1 or an empty path is rejected. Each use appends a request, so
      // one frame may have several.
      const size_t colon = value.find(':');
      ScreenshotRequest shot;
      if (colon == std::string_view::npos || !ParseNumber(value.substr(0, colon), shot.frame) ||
          shot.frame < 1 || colon + 1 == value.size()) {
        error = bad + " (expected N:FILE)";
        return false;
      }
      shot.path = value.substr(colon + 1);
      options.screenshots.push_back(std::move(shot));
    }
  }
  return true;
}

// Three cases: a given texture is read as it is; without a logical size the whole current target
// is read; with one, the letter-boxed viewport is cut out and scaled to the logical size.
SDL_Surface* CaptureRenderer(SDL_Renderer* renderer, SDL_Texture* frame) {
  if (!renderer) return nullptr;
  if (frame) {
    // Read straight from the texture: a window that shows it scaled would resample it, and
    // changing the window's logical size to read it would disturb the frames that follow.
    int w = 0, h = 0;
    if (SDL_QueryTexture(frame, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return nullptr;
    // The previous target is put back whether or not the read worked, so the caller's drawing goes
    // on where it was.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    const bool read = SDL_SetRenderTarget(renderer, frame) == 0 &&
                      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels, picture->pitch) == 0;
    SDL_SetRenderTarget(renderer, previous);
    if (read) return picture;
    SDL_FreeSurface(picture);
    return nullptr;
  }
  // The whole current target in output pixels.
  int outW = 0, outH = 0;
  // The size of a texture target or of the window's output, both in real pixels.
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
    SDL_QueryTexture(target, nullptr, nullptr, &outW, &outH);
  else
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
  if (outW <= 0 || outH <= 0) return nullptr;

  // Read it with the logical scaling switched off, so the size read is exactly the size asked.
  int logicalW = 0, logicalH = 0;
  SDL_Rect viewport;
  float sx = 1, sy = 1;
  // Logical size, viewport and scale are saved and then cleared so that ReadPixels covers the
  // whole output.
  SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderGetScale(renderer, &sx, &sy);
  SDL_RenderSetLogicalSize(renderer, 0, 0);
  SDL_RenderSetScale(renderer, 1, 1);
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (whole && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, whole->pixels, whole->pitch) != 0) {
    SDL_FreeSurface(whole);
    whole = nullptr;
  }
  // Setting the logical size again makes SDL work out viewport and scale itself, so the saved ones
  // are put back only when there was no logical size.
  if (logicalW > 0 && logicalH > 0) {
    SDL_RenderSetLogicalSize(renderer, logicalW, logicalH);
  } else {
    SDL_RenderSetScale(renderer, sx, sy);
    SDL_RenderSetViewport(renderer, &viewport);
  }
  if (!whole || logicalW <= 0 || logicalH <= 0) return whole;

  // With a logical size, the picture is the letter-boxed viewport scaled back to logical pixels.
  SDL_Rect shown = {static_cast<int>(viewport.x * sx + 0.5f), static_cast<int>(viewport.y * sy + 0.5f),
                    static_cast<int>(viewport.w * sx + 0.5f), static_cast<int>(viewport.h * sy + 0.5f)};
  SDL_Rect bounds = {0, 0, outW, outH};
  // shown is the viewport in output pixels, rounded: viewport 0,60,640,360 at scale 2 gives
  // 0,120,1280,720. When it does not overlap the output, the unscaled picture is returned instead.
  if (!SDL_IntersectRect(&shown, &bounds, &shown)) return whole;
  SDL_Surface* logical = SDL_CreateRGBSurfaceWithFormat(0, logicalW, logicalH, 32, SDL_PIXELFORMAT_ARGB8888);
  // If this allocation fails, the whole output is returned rather than nothing.
  if (!logical) return whole;
  // No blending, so the copy replaces pixels instead of mixing alpha into the new surface.
  SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
  // A plain blit when the sizes already match, as at scale 1, avoids resampling; otherwise a
  // scaled blit fits the viewport to logical pixels.
  const bool copied = shown.w == logicalW && shown.h == logicalH ? SDL_BlitSurface(whole, &shown, logical, nullptr) == 0
                                                                  : SDL_BlitScaled(whole, &shown, logical, nullptr) == 0;
  SDL_FreeSurface(whole);
  if (!copied) {
    SDL_FreeSurface(logical);
    return nullptr;
  }
  return logical;
}

bool SaveRendererPicture(SDL_Renderer* renderer, const std::string& path, std::string* error, SDL_Texture* frame) {
  SDL_Surface* surface = CaptureRenderer(renderer, frame);
  bool ok = surface != nullptr;
  // The capture error is taken before any image call can overwrite it.
  std::string why = ok ? "" : std::string(renderer ? SDL_GetError() : "no renderer");
  if (ok) {
    const std::string lower = ToLowerAscii(path);
    // The extension check ignores case, so "SHOT.JPG" is saved as JPEG at quality 90; any other
    // name, even one without an extension, is saved as PNG.
    const bool jpeg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
    ok = (jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str())) == 0;
    if (!ok) why = IMG_GetError();
    SDL_FreeSurface(surface);
  }
  if (!ok && error) *error = "cannot save " + path + ": " + why;
  return ok;
}

Automation::Automation() : clock_(std::make_unique<RealClock>()), random_(Random::FromEntropy()) {}

Automation::~Automation() = default;

bool Automation::Configure(const AutomationOptions& options, std::string& error) {
  options_ = options;
  // A fixedStepMs of 0 means real time.
  if (options.fixedStepMs > 0) clock_ = std::make_unique<FixedStepClock>(options.fixedStepMs);
  else clock_ = std::make_unique<RealClock>();
  // This tests whether a seed was given, not its value, so --seed 0 still gives a seeded,
  // repeatable generator.
  random_ = options.seed ? Random(*options.seed) : Random::FromEntropy();
  // Counter, limit, script and trace are all reset, so a second Configure starts a fresh run.
  frame_ = 1;
  limitReached_ = false;
  script_ = ScriptPlayer();
  trace_.Close();
  // A script that fails to load lists each of its errors on an indented line of its own under the
  // script's name.
  if (!options.script.empty() && !script_.Load(options.script)) {
    error = "script " + options.script + ":";
    for (const std::string& e : script_.Errors()) error += "\n  " + e;
    return false;
  }
  if (!options.trace.empty() && !trace_.Open(options.trace, &error)) return false;
  return true;
}

std::string Automation::ProgramFolder() const {
  return options_.root.empty() ? ExecutableFolder() : options_.root;
}

void Automation::TraceEvent(std::string_view event, std::initializer_list<TraceField> fields) {
  trace_.Write(frame_, event, fields);
}

void Automation::BeginFrame(uint32_t windowId) { script_.Inject(frame_, windowId); }

bool Automation::DrawsFrame() const {
  if (!options_.drawShotsOnly) return true;
  // A picture may build on the frames before it (a layer drawn translucent over the last frame
  // leaves trails), so the frames just before a photographed one are drawn too.
  constexpr int kLeadFrames = 24;
  // With a shot at frame 30, frames 6 through 30 are drawn, because 30 - 6 = 24 is still within
  // the lead.
  for (const ScreenshotRequest& shot : options_.screenshots)
    if (shot.frame >= frame_ && shot.frame - frame_ <= kLeadFrames) return true;
  return false;
}

bool Automation::FinishFrame(SDL_Renderer* renderer, SDL_Texture* frame) {
  // Every request for this frame is saved. A failed save is traced with ok false and logged, but
  // the run goes on.
  for (const ScreenshotRequest& shot : options_.screenshots) {
    if (shot.frame != frame_) continue;
    std::string error;
    const bool saved = SaveRendererPicture(renderer, shot.path, &error, frame);
    TraceEvent("screenshot", {{"file", shot.path}, {"ok", saved}});
    if (!saved) LogWarning(error);
  }
  // The clock is told before frame_ moves on, so a fixed-step clock advances once per finished
  // frame.
  clock_->FrameDone();
  // With --frames 3, the limit is reached while frame 3 is finished, and that call returns false.
  if (options_.frames > 0 && frame_ >= options_.frames) limitReached_ = true;
  // The counter stops at the int maximum instead of overflowing; from there the same frame number
  // repeats.
  if (frame_ < std::numeric_limits<int>::max()) ++frame_;
  return !limitReached_;
}

}  // namespace platform
