#pragma once

// The programme guide over the full-screen picture: the channels around the chosen one, each
// with the programme on now and the next one, and under them the chosen channel's programme
// with its description. Up/Down and Page Up/Page Down move, Left/Right step through the chosen
// channel's programmes, typed letters filter the channels by name (BackSpace takes one back),
// Enter plays the chosen channel, Esc closes; so does `g` while no letters are typed. A window
// of its own above the full-screen one, as the banner is; it takes no focus: the full-screen
// window hands it the keys.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

class QKeyEvent;
class TValueListEditor;

class GuideOverlay : public QWidget {
  Q_OBJECT

 public:
  GuideOverlay(QWidget& window, const TValueListEditor& list);

  // Opens over the window with the cursor on `row`.
  void Open(int row);
  void Close();
  bool IsOpen() const { return isVisible(); }
  // Takes a key while open.
  void Key(const QKeyEvent& key);

  // The lines it shows, top to bottom: the typed letters, the channels, the chosen programme.
  QStringList Lines() const;
  // The rows the filter leaves, in order.
  const std::vector<int>& Rows() const { return rows_; }
  int ChosenRow() const;

 signals:
  // Enter chose the channel of `row`.
  void Play(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The lines of the channels in view, which of them is chosen, the chosen programme's lines.
  struct Shown {
    QStringList channels;
    int chosen = 0;
    QStringList programme;
  };
  Shown WhatIsShown() const;
  void Move(int steps);
  void Filter(const QString& filter);
  QString ChannelLine(int row) const;
  QStringList ChosenProgrammeLines() const;
  int VisibleRows() const;
  void Changed();

  QWidget& window_;
  const TValueListEditor& list_;
  std::vector<int> rows_;
  QString filter_;
  int cursor_ = 0;  // in rows_
  int step_ = 0;    // programmes from the one on now, for the chosen channel
  std::int64_t openedAt_ = 0;
};
