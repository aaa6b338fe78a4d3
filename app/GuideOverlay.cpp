/*
 * Draws a channel list with programme details over the full-screen window and turns keys into
 * changes of that view. Its state is the filtered rows, a cursor that indexes them and a programme
 * offset for the chosen channel; Key changes these directly or through Move and Filter, and each
 * change ends in Changed, which repaints. Lines and paintEvent both take their content from
 * WhatIsShown, so they agree. Open comes before any key, since it fills the rows, sets the font
 * and fixes the moment programmes are looked up for.
 */
#include "app/GuideOverlay.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "app/OverFullScreen.h"
#include "app/ProgrammeLines.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/list/ValueListEditor.h"

namespace {

// Letters are a thirtieth of the screen's height; the guide covers the screen but a margin.
constexpr int kScreenHeightsPerLetter = 30;
constexpr int kMarginLetters = 1;
constexpr int kPageRows = 10;
constexpr int kDescriptionLines = 3;

const QColor kBackground{16, 16, 16};
const QColor kLetters{245, 245, 245};
const QColor kChosen{40, 90, 170};
const QColor kDim{170, 170, 170};

}  // namespace

GuideOverlay::GuideOverlay(QWidget& window, const TValueListEditor& list)
    : QWidget(nullptr, kOverFullScreen), window_(window), list_(list) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void GuideOverlay::Open(int row) {
  // Taken once per opening, so every line and every step refers to the same "now" while the guide
  // stays open.
  openedAt_ = QDateTime::currentSecsSinceEpoch();
  filter_.clear();
  Filter(filter_);
  const auto chosen = std::ranges::find(rows_, row);
  // A row that is not listed, such as 0 when nothing plays, puts the cursor on the first channel.
  cursor_ = chosen == rows_.end() ? 0 : static_cast<int>(chosen - rows_.begin());
  step_ = 0;
  const QRect screen = window_.screen()->geometry();
  QFont font = window_.font();
  font.setPixelSize(std::max(screen.height() / kScreenHeightsPerLetter, 1));
  setFont(font);
  const int margin = font.pixelSize() * kMarginLetters;
  setGeometry(screen.adjusted(margin, margin, -margin, -margin));
  // The native window must exist before it can be given a transient parent.
  if (!windowHandle()) create();
  windowHandle()->setTransientParent(window_.windowHandle());
  show();
  raise();
  update();
}

void GuideOverlay::Close() { hide(); }

int GuideOverlay::ChosenRow() const {
  return rows_.empty() ? 0 : rows_[static_cast<std::size_t>(cursor_)];
}

void GuideOverlay::Key(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape:
      Close();
      return;
    case Qt::Key_Up:
      return Move(-1);
    case Qt::Key_Down:
      return Move(1);
    case Qt::Key_PageUp:
      return Move(-kPageRows);
    case Qt::Key_PageDown:
      return Move(kPageRows);
    case Qt::Key_Left:
      --step_;
      return Changed();
    case Qt::Key_Right:
      ++step_;
      return Changed();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ChosenRow() != 0) {
        // Hiding leaves the rows and cursor alone, so ChosenRow still names the same channel for
        // the signal.
        Close();
        emit Play(ChosenRow());
      }
      return;
    case Qt::Key_Backspace:
      if (!filter_.isEmpty()) Filter(filter_.chopped(1));
      return;
    case Qt::Key_G:
      if (filter_.isEmpty()) {
        Close();
        return;
      }
      // With letters already typed, this key is one more letter for the filter below.
      break;
    default:
      break;
  }
  const QString text = key.text();
  // all_of holds for an empty text, so keys without text, such as Shift, need the first check;
  // control characters fail the second.
  if (!text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c.isPrint(); }))
    Filter(filter_ + text);
}

void GuideOverlay::Move(int steps) {
  // With no rows the upper bound below would be -1, under the lower one, which std::clamp does not
  // allow.
  if (rows_.empty()) return;
  cursor_ = std::clamp(cursor_ + steps, 0, static_cast<int>(rows_.size()) - 1);
  step_ = 0;
  Changed();
}

// A longer filter keeps fewer of the rows it kept already; a shorter one looks at them all.
void GuideOverlay::Filter(const QString& filter) {
  // Read before rows_ is moved from or cleared, as it is the row number that survives filtering,
  // not the index.
  const int chosen = ChosenRow();
  const bool narrower = !filter_.isEmpty() && filter.startsWith(filter_) && filter != filter_;
  std::vector<int> from;
  if (narrower) {
    from = std::move(rows_);
  } else {
    from.reserve(static_cast<std::size_t>(list_.RowCount()));
    for (int row = 1; row < list_.RowCount(); ++row) from.push_back(row);
  }
  rows_.clear();
  for (const int row : from) {
    if (list_.Cells(1, row).isEmpty()) continue;
    if (filter.isEmpty() || list_.Cells(0, row).contains(filter, Qt::CaseInsensitive))
      rows_.push_back(row);
  }
  filter_ = filter;
  // The rows stay in ascending order, so this finds the chosen row or the next one kept. With row
  // 7 chosen and rows 3 and 9 left, the cursor goes to index 1, row 9; with row 12 chosen, the end
  // position 2 is cut back to 1.
  const auto kept = std::ranges::lower_bound(rows_, chosen);
  cursor_ = rows_.empty()
                ? 0
                : static_cast<int>(std::min<std::ptrdiff_t>(
                      kept - rows_.begin(), static_cast<std::ptrdiff_t>(rows_.size()) - 1));
  step_ = 0;
  Changed();
}

void GuideOverlay::Changed() {
  if (isVisible()) update();
}

// A height of 1000 with lines of 40 gives 25 - 3 - 3 = 19 channel rows; a very low window still
// gets one.
int GuideOverlay::VisibleRows() const {
  const int lineHeight = std::max(QFontMetrics(font()).lineSpacing(), 1);
  // The typed letters above, the chosen programme's lines and its description below.
  return std::max(height() / lineHeight - 3 - kDescriptionLines, 1);
}

QString GuideOverlay::ChannelLine(int row) const {
  QString line = QStringLiteral("%1 %2").arg(row).arg(list_.Cells(0, row));
  if (!Guide) return line;
  const NowAndNext programmes = Guide->At(row, openedAt_);
  if (programmes.now) line += QStringLiteral("   ") + ProgrammeStart(*programmes.now);
  if (programmes.next) line += QStringLiteral("   ") + ProgrammeStart(*programmes.next);
  return line;
}

// The chosen channel's programme, `step_` from the one on now, and its description.
QStringList GuideOverlay::ChosenProgrammeLines() const {
  const int row = ChosenRow();
  if (row == 0 || !Guide) return {};
  const std::optional<ProgrammeGuide::Place> place = Guide->PlaceOf(row, openedAt_);
  if (!place || place->count == 0) return {QStringLiteral("Нет данных о передачах")};
  // The offset is cut to the programmes known: from programme 4 of 10, a step of 8 gives 12, shown
  // as 9.
  const int number = std::clamp(place->programme + step_, 0, place->count - 1);
  const std::optional<GuideProgramme> programme = Guide->Programme(row, number);
  if (!programme) return {};
  return {ProgrammeSpan(*programme), programme->description.simplified()};
}

GuideOverlay::Shown GuideOverlay::WhatIsShown() const {
  Shown shown;
  const int visible = VisibleRows();
  // Keeps the cursor mid-view except near the ends. With 100 rows and 19 visible, cursor 50 gives
  // top 41, while cursor 98 would give 89 and is held at 81, so the last page stays full.
  const int top =
      std::clamp(cursor_ - visible / 2, 0, std::max(static_cast<int>(rows_.size()) - visible, 0));
  for (int i = top; i < std::min(top + visible, static_cast<int>(rows_.size())); ++i)
    shown.channels.append(ChannelLine(rows_[static_cast<std::size_t>(i)]));
  shown.chosen = cursor_ - top;
  shown.programme = ChosenProgrammeLines();
  return shown;
}

QStringList GuideOverlay::Lines() const {
  const Shown shown = WhatIsShown();
  return QStringList{filter_} + shown.channels + shown.programme;
}

void GuideOverlay::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QFontMetrics metrics(font());
  const int lineHeight = metrics.lineSpacing();
  const int indent = font().pixelSize();
  const int lineWidth = width() - 2 * indent;
  int y = 0;
  // Each call draws one elided line and moves y down, so the order of calls is the layout.
  const auto line = [&](const QString& text, const QColor& colour) {
    painter.setPen(colour);
    painter.drawText(QRect(indent, y, lineWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, lineWidth));
    y += lineHeight;
  };
  const Shown shown = WhatIsShown();
  line(filter_, kLetters);
  for (int i = 0; i < shown.channels.size(); ++i) {
    // Filled before the text, which it would otherwise cover.
    if (i == shown.chosen) painter.fillRect(0, y, width(), lineHeight, kChosen);
    line(shown.channels[i], kLetters);
  }
  if (shown.programme.isEmpty()) return;
  line(shown.programme.front(), kDim);
  painter.setPen(kDim);
  painter.drawText(QRect(indent, y, lineWidth, lineHeight * kDescriptionLines),
                   Qt::AlignLeft | Qt::TextWordWrap, shown.programme.mid(1).join(u' '));
}
