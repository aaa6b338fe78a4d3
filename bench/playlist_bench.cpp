// Importing a provider's playlist: from the drop of a local file with 20,000 channels to the
// list painted with them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "channels/list/ValueListEditor.h"
#include "support/DropOnWidget.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

QByteArray ProviderPlaylist(int channels) {
  QByteArray text = "#EXTM3U\n";
  for (int i = 1; i <= channels; ++i) {
    const QByteArray number = QByteArray::number(i);
    text += "#EXTINF:-1 tvg-id=\"ch" + number + "\" tvg-logo=\"http://logo.example/" + number +
            ".png\" group-title=\"Новости, спорт\",Канал " + number +
            "\nhttp://iptv.example:8080/live/user/pass/" + number + ".ts\n";
  }
  return text;
}

void BM_DropPlaylistFile(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const TempFolder folder;
  const QString path = folder.File(QStringLiteral("provider.m3u"));
  WriteWholeFile(path, ProviderPlaylist(channels));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<TestWindow> window;
    window.emplace();
    window->Form().show();
    QApplication::processEvents();
    state.ResumeTiming();

    DragAndDrop(window->List().viewport(), data);
    window->List().viewport()->repaint();

    state.PauseTiming();
    if (window->List().RowCount() != channels + 1) state.SkipWithError("not every channel came");
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DropPlaylistFile)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
