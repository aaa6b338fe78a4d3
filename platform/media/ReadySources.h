#pragma once

// efir's own class beside the filter graph: the streams kept ready for the channels the
// program may switch to next, so that a graph rendering one of them shows its picture at once.
// Made with CoCreateInstance(CLSID_ReadySources, ..., IID_IReadySources). Every object of the
// class speaks for the one set of ready streams of the process.

#include <functional>

#include "platform/com/Unknown.h"
#include "platform/feeds/ReadyReport.h"
#include "platform/media/FilterGraph.h"

inline constexpr CLSID CLSID_ReadySources{
    0x14E4C66C, 0x28B6, 0x4685, {0x8B, 0x3C, 0xB9, 0x5A, 0x84, 0x8A, 0x6D, 0xAF}};
inline constexpr IID IID_IReadySources{
    0xB7A73CB9, 0x717D, 0x4AB1, {0xBE, 0xFE, 0x3F, 0x57, 0x03, 0x4C, 0x4A, 0xFC}};

class IReadySources : public IUnknown {
 public:
  // Keeps the streams of these `count` addresses ready, the most wanted first, and lets go of
  // those kept for other addresses; an address whose stream cannot be kept ready (not http(s))
  // is passed over. RenderFile takes the ready stream of its address.
  virtual HRESULT KeepReady(const LPCWSTR* addresses, LONG count) = 0;
  // `hear` is told, on the GUI thread, what happens to the ready streams (one that ends or
  // proves to be no transport stream is no longer kept ready) and each break of a playing
  // stream: what a provider allows is the caller's to decide. One for the process; the last
  // one set is told.
  virtual HRESULT SetReportSink(std::function<void(const ReadyReport&)> hear) = 0;

 protected:
  ~IReadySources() = default;
};

// Makes the object behind CoCreateInstance(CLSID_ReadySources).
HRESULT CreateReadySources(REFIID riid, void** object);
