#pragma once

// The media-graph framework's interfaces that play a stream: a graph is built for an address,
// run, and its video shown in a window of the program's. The identifiers are the published
// ones. Window handles are the widgets themselves.

#include <cstdint>

#include "platform/com/Unknown.h"

class QWidget;

using OAHWND = QWidget*;
using LONG = std::int32_t;
using LPCWSTR = const char16_t*;

constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;

// RenderFile's failures: the source cannot be opened or has nothing to play, or it did not
// answer in time.
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
constexpr HRESULT VFW_E_TIMEOUT = static_cast<HRESULT>(0x8004022E);

inline constexpr CLSID CLSID_FilterGraph{
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder{
    0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaControl{
    0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IVideoWindow{
    0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

class IGraphBuilder : public IUnknown {
 public:
  // Opens the address (a file path or a URL) and readies every stream it can play, paused.
  // Returns once the source is open (S_OK) or has failed (negative),
  // at the latest after 10 seconds; meanwhile windows repaint but take no user input.
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

 protected:
  ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
 public:
  virtual HRESULT Run() = 0;

 protected:
  ~IMediaControl() = default;
};

class IVideoWindow : public IUnknown {
 public:
  // The video window becomes a child of `owner`, shown there while the stream has a picture.
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  // Mouse and key events of the video window go on to `drain`.
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  // In the owner's client coordinates.
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;

 protected:
  ~IVideoWindow() = default;
};
