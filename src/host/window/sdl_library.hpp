// SDL, opened when the first window opens: with the sound, input and display libraries it
// brings along, loading it would cost every command about 10 ms, headless ones included. The
// functions are called through this table, each named as the library names it.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#define VGAINTRO_SDL_FUNCTIONS(X) \
  X(SDL_CreateRenderer)           \
  X(SDL_CreateTexture)            \
  X(SDL_CreateWindow)             \
  X(SDL_DestroyRenderer)          \
  X(SDL_DestroyTexture)           \
  X(SDL_DestroyWindow)            \
  X(SDL_GetDisplayBounds)         \
  X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetError)                 \
  X(SDL_GetRendererInfo)          \
  X(SDL_GetRendererOutputSize)    \
  X(SDL_GetWindowDisplayIndex)    \
  X(SDL_GetWindowFlags)           \
  X(SDL_GetWindowPosition)        \
  X(SDL_GetWindowSize)            \
  X(SDL_GetWindowWMInfo)          \
  X(SDL_Init)                     \
  X(SDL_InitSubSystem)            \
  X(SDL_LockTexture)              \
  X(SDL_PeepEvents)               \
  X(SDL_PumpEvents)               \
  X(SDL_QueryTexture)             \
  X(SDL_Quit)                     \
  X(SDL_RenderClear)              \
  X(SDL_RenderCopy)               \
  X(SDL_RenderFillRects)          \
  X(SDL_RenderPresent)            \
  X(SDL_SetHint)                  \
  X(SDL_SetRenderDrawBlendMode)   \
  X(SDL_SetRenderDrawColor)       \
  X(SDL_SetRenderTarget)          \
  X(SDL_SetTextureScaleMode)      \
  X(SDL_SetWindowBordered)        \
  X(SDL_SetWindowFullscreen)      \
  X(SDL_SetWindowPosition)        \
  X(SDL_SetWindowSize)            \
  X(SDL_UnlockTexture)            \
  X(SDL_WaitEventTimeout)

namespace vgaintro::host::window {

struct SdlLibrary {
#define VGAINTRO_SDL_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  VGAINTRO_SDL_FUNCTIONS(VGAINTRO_SDL_FUNCTION_POINTER)
#undef VGAINTRO_SDL_FUNCTION_POINTER
};

// Opens the library on the first call (the player's, before any window exists); every function
// is there afterwards. Throws std::runtime_error naming the library when it is missing, and
// what to do.
const SdlLibrary& sdl();

}  // namespace vgaintro::host::window
