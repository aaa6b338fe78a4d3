// Painting and scrolling the channel list: the cost must not grow with the number of channels.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include "channels/list/ValueListEditor.h"

namespace {

class ListFixture {
 public:
  explicit ListFixture(int channels) : list_(nullptr), image_(515, 125, QImage::Format_RGB32) {
    list_.resize(515, 125);
    list_.SetColWidth(0, 178);
    list_.SetDefaultRowHeight(18);
    list_.SetTitleCaptions(QStringLiteral("Название канала"), QStringLiteral("URL адрес канала"));
    for (int i = 0; i < channels; ++i) {
      list_.InsertRow(QStringLiteral("Канал %1").arg(i),
                      QStringLiteral("mms://streams.example/live/%1").arg(i), true);
    }
    list_.show();
    QApplication::processEvents();
  }

  void Render() { list_.render(&image_); }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&list_, &event);
  }

  TValueListEditor& List() { return list_; }

 private:
  TValueListEditor list_;
  QImage image_;
};

void BM_ListPaint(benchmark::State& state) {
  ListFixture fixture(static_cast<int>(state.range(0)));
  fixture.List().verticalScrollBar()->setValue(fixture.List().verticalScrollBar()->maximum() / 2);
  for (auto _ : state) fixture.Render();
}
BENCHMARK(BM_ListPaint)->Arg(10)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// One step of the cursor down (back to the top from the last row), then a repaint.
void BM_ListScrollByKey(benchmark::State& state) {
  ListFixture fixture(static_cast<int>(state.range(0)));
  TValueListEditor& list = fixture.List();
  for (auto _ : state) {
    if (list.Row() == list.RowCount() - 1) {
      fixture.Key(Qt::Key_Home, Qt::ControlModifier);
    } else {
      fixture.Key(Qt::Key_PageDown);
    }
    fixture.Render();
  }
}
BENCHMARK(BM_ListScrollByKey)->Arg(10)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Dragging the scroll thumb across the list, then a repaint.
void BM_ListScrollByThumb(benchmark::State& state) {
  ListFixture fixture(static_cast<int>(state.range(0)));
  QScrollBar* bar = fixture.List().verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    bar->setValue(bar->maximum() == 0 ? 0 : (step++ * 7919) % (bar->maximum() + 1));
    fixture.Render();
  }
}
BENCHMARK(BM_ListScrollByThumb)->Arg(10)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Filling the list the way the channel file does at start-up.
void BM_ListLoad(benchmark::State& state) {
  for (auto _ : state) ListFixture fixture(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ListLoad)->Arg(10)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
