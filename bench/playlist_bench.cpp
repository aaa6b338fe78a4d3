// Importing a provider's playlist: from the drop of a local file with 20,000 channels to the
// list painted with them, onto a fresh list and onto one of 200,000 rows that holds them already.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "channels/list/ValueListEditor.h"
#include "support/DropOnWidget.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

QString ChannelName(int number) { return QStringLiteral("Канал %1").arg(number); }
QString ChannelAddress(int number) {
  return QStringLiteral("http://iptv.example:8080/live/user/pass/%1.ts").arg(number);
}

QByteArray ProviderPlaylist(int channels) {
  QByteArray text = "#EXTM3U\n";
  for (int i = 1; i <= channels; ++i) {
    const QByteArray number = QByteArray::number(i);
    text += "#EXTINF:-1 tvg-id=\"ch" + number + "\" tvg-logo=\"http://logo.example/" + number +
            ".png\" group-title=\"Новости, спорт\"," + ChannelName(i).toUtf8() + "\n" +
            ChannelAddress(i).toUtf8() + "\n";
  }
  return text;
}

// The playlist's first `channels` channels, then others, up to `rows` rows.
void FillList(TestWindow& window, int channels, int rows) {
  window.List().ReserveRows(rows);
  for (int i = 1; i <= rows; ++i) {
    if (i <= channels)
      window.List().InsertRow(ChannelName(i), ChannelAddress(i), true);
    else
      window.List().InsertRow(QStringLiteral("Другой %1").arg(i),
                              QStringLiteral("http://other.example/%1.ts").arg(i), true);
  }
}

// Arguments: the playlist's channels, and the rows the list holds before the drop.
void BM_DropPlaylistFile(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int rowsBefore = static_cast<int>(state.range(1));
  const int rowsAfter = std::max(channels, rowsBefore);
  const TempFolder folder;
  const QString path = folder.File(QStringLiteral("provider.m3u"));
  WriteWholeFile(path, ProviderPlaylist(channels));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<TestWindow> window;
    window.emplace();
    FillList(*window, channels, rowsBefore);
    window->Form().show();
    QApplication::processEvents();
    state.ResumeTiming();

    DragAndDrop(window->List().viewport(), data);
    window->List().viewport()->repaint();

    state.PauseTiming();
    if (window->List().RowCount() != rowsAfter + 1) state.SkipWithError("not every channel came");
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DropPlaylistFile)
    ->Args({20'000, 0})
    ->Args({20'000, 200'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
