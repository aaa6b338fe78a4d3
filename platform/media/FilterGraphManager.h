#pragma once

// The filter graph manager: one graph plays one address through one player, and has one
// video window.

#include <QPointer>
#include <memory>

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/StreamReconnector.h"
#include "platform/media/engine/Player.h"
#include "platform/media/video/VideoWindowWidget.h"

class FilterGraphManager final : public IGraphBuilder,
                                 public IMediaControl,
                                 public IVideoWindow,
                                 public IBasicAudio,
                                 public IAMStreamSelect {
 public:
  // A new graph, with its first reference stored as the interface `riid` in *object.
  static HRESULT Create(REFIID riid, void** object);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT Run() override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;

  // Sound, handed to the player.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT Count(DWORD* streams) override;
  HRESULT Info(LONG index, DWORD* flags, std::u16string* language, std::u16string* name) override;
  HRESULT Enable(LONG index, DWORD flags) override;

  // For the benchmark knobs, which read the engine's figures.
  Player& GraphPlayer() { return *player_; }

  FilterGraphManager(const FilterGraphManager&) = delete;
  FilterGraphManager& operator=(const FilterGraphManager&) = delete;

 private:
  explicit FilterGraphManager(std::unique_ptr<Player> player);
  ~FilterGraphManager();

  // The video window, made on first use; null once its owner has destroyed it.
  VideoWindowWidget* Window();
  void KeepScreenAwake();

  ULONG references_ = 0;
  std::unique_ptr<Player> player_;
  QPointer<VideoWindowWidget> window_;
  bool windowMade_ = false;
  std::unique_ptr<StreamReconnector> reconnector_;
  ScreenSaverInhibitor screenAwake_{QStringLiteral("Просмотр канала")};
};
