#pragma once

// The media-graph framework's interfaces that play a stream: a graph is built for an address,
// run, and its video shown in a window of the program's. The identifiers are the published
// ones. Window handles are the widgets themselves.

#include <cstdint>
#include <string>

#include "platform/com/Unknown.h"

class QWidget;

using OAHWND = QWidget*;
using LONG = std::int32_t;
using LPCWSTR = const char16_t*;
using LONG_PTR = std::intptr_t;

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
inline constexpr IID IID_IMediaEventEx{
    0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// What a graph tells of its stream through IMediaEventEx.
// The stream has reached its end (a file, a recording); its last picture stays.
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USER = 0x8000;
// A live stream has broken off: its server closed, the connection dropped, or its data stopped
// for a while. Its last picture stays; Run opens it again.
constexpr LONG EC_STREAM_BROKEN = EC_USER + 1;
// The stream plays: it has moved on for the first time since it was run, or run again.
constexpr LONG EC_STREAM_PLAYING = EC_USER + 2;
// The first parameter is 1 when the video window starts showing a picture that moves on, 0 when
// it stops (the stream ended or broke off, or the window went).
constexpr LONG EC_PICTURE_MOVING = EC_USER + 3;
// GetEvent's answer while no event waits, and RenderFile's when it was given up.
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);

class IGraphBuilder : public IUnknown {
 public:
  // Opens the address (a file path or a URL) and readies every stream it can play, paused.
  // Returns once the source is open (S_OK) or has failed (negative),
  // at the latest after 10 seconds; meanwhile windows repaint but take no user input. A close
  // or the session's end during the wait cuts it short: E_ABORT, and the program is ending.
  // E_ABORT too when Abort was called meanwhile.
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  // Called from inside RenderFile's wait (an event handler): it gives the open up and returns
  // E_ABORT as soon as that wait runs again, without waiting for the source. Any other time it
  // does nothing.
  virtual HRESULT Abort() = 0;

 protected:
  ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
 public:
  // Plays the stream RenderFile opened. A live stream that has broken off is opened again and
  // plays, its last picture staying until the first new one.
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

class IMediaEventEx : public IUnknown {
 public:
  // The oldest event not yet taken, or E_ABORT when none waits. Events are waited for only by
  // being notified of them, so `timeout` must be 0.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
  // From now on each new event posts the message `message` to `window` (null: no more
  // messages); the window's handler takes the events with GetEvent. `instance` is not used.
  virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) = 0;

 protected:
  ~IMediaEventEx() = default;
};

// --- Sound: the volume and the choice of sound track.

inline constexpr IID IID_IBasicAudio{
    0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IAMStreamSelect{
    0xC1960960, 0x17F5, 0x11D1, {0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};

// The graph's volume, in hundredths of a decibel: 0 is full volume, -10000 silence.
constexpr LONG kSilentVolume = -10000;

class IBasicAudio : public IUnknown {
 public:
  // E_INVALIDARG outside -10000 to 0. Kept by the graph from one stream to the next.
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;

 protected:
  ~IBasicAudio() = default;
};

constexpr DWORD AMSTREAMSELECTINFO_ENABLED = 0x1;
constexpr DWORD AMSTREAMSELECTENABLE_ENABLE = 0x1;

// The open stream's sound tracks, in the source's order; none before RenderFile has opened it.
// A track Enable chooses is told enabled by Info at once.
class IAMStreamSelect : public IUnknown {
 public:
  virtual HRESULT Count(DWORD* streams) = 0;
  // Any out-argument may be null. `language` is the track's language code as the source gives
  // it ("rus", "en"), `name` its title; either may be empty. E_INVALIDARG for an index out of
  // range.
  virtual HRESULT Info(LONG index, DWORD* flags, std::u16string* language,
                       std::u16string* name) = 0;
  // Plays the track at `index` instead of the one playing; only AMSTREAMSELECTENABLE_ENABLE.
  virtual HRESULT Enable(LONG index, DWORD flags) = 0;

 protected:
  ~IAMStreamSelect() = default;
};
