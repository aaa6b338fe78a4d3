#pragma once

#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

// A bar under one line of the banner, filled as far as a share of it.
struct BannerBar {
  int afterLine;
  qreal filled;  // 0 to 1
};

// A line of text over the full-screen picture, at its top left, large enough to read from across
// the room: light letters with a dark outline and nothing around them. A window of its own above
// the full-screen one, since the picture may be drawn on a native window over the widgets; it is
// no child of that window, whose controls stay the four of its design.
class ChannelBanner : public QWidget {
  Q_OBJECT

 public:
  // Over the full-screen window `window`, in its font.
  explicit ChannelBanner(QWidget& window);

  // Shows the text for a few seconds, in place of any text shown before. A text of several
  // lines ("\n") shows them one under another, a line wider than the screen broken at its
  // spaces; a bar may stand under one of them.
  void ShowText(const QString& text, std::optional<BannerBar> bar = std::nullopt,
                std::chrono::milliseconds shownFor = std::chrono::seconds(3));
  // While kept, the text shown stays; afterwards it goes a few seconds later.
  void KeepShown(bool kept);
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Layout();
  QPainterPath Letters(const QFont& font, qreal width) const;

  QWidget& window_;
  QString text_;
  std::optional<BannerBar> bar_;
  QPainterPath letters_;
  qreal outline_ = 0;
  QTimer shown_;
  bool kept_ = false;
};
