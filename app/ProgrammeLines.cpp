/*
 * Builds the programme part of a channel's banner from what the guide holds for a row at a given
 * moment. ProgrammeLinesOf settles the display time first, so it is set even on the early returns
 * without guide data, then appends one line per programme found, each with its own leading line
 * break. The two span helpers supply those lines and print clock times in the local zone.
 */
#include "app/ProgrammeLines.h"

#include <QDateTime>

#include "channels/guide/ProgrammeGuide.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kShownFor = 3s;
constexpr auto kShownWithDescriptionFor = 8s;

const QString kNowText = QStringLiteral("Сейчас");
const QString kNextText = QStringLiteral("Далее");
const QString kNoProgrammesText = QStringLiteral("Нет данных о передачах");

QString ClockOf(std::int64_t time) {
  return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("HH:mm"));
}

}  // namespace

QString ProgrammeSpan(const GuideProgramme& programme) {
  return QStringLiteral("%1–%2 %3")
      .arg(ClockOf(programme.start), ClockOf(programme.stop), programme.title);
}

QString ProgrammeStart(const GuideProgramme& programme) {
  return QStringLiteral("%1 %2").arg(ClockOf(programme.start), programme.title);
}

ProgrammeLines ProgrammeLinesOf(int row, ProgrammeDetail detail, std::int64_t time) {
  const bool described = detail == ProgrammeDetail::WithDescription;
  ProgrammeLines lines{{}, std::nullopt, described ? kShownWithDescriptionFor : kShownFor};
  if (!Guide || !Guide->HasGuides()) return lines;
  const NowAndNext programmes = Guide->At(row, time);
  if (!programmes.now && !programmes.next) {
    lines.text = u'\n' + kNoProgrammesText;
    return lines;
  }
  if (programmes.now) {
    const GuideProgramme& now = *programmes.now;
    lines.text += u'\n' + kNowText + u' ' + ProgrammeSpan(now);
    // 12:00 to 13:00 seen at 12:15 gives 900 / 3600 = 0.25. A programme of no length gets 0
    // instead of a division by zero.
    const auto length = static_cast<qreal>(now.stop - now.start);
    lines.bar = BannerBar{1, length > 0 ? static_cast<qreal>(time - now.start) / length : 0};
  }
  if (programmes.next) lines.text += u'\n' + kNextText + u' ' + ProgrammeStart(*programmes.next);
  // simplified() folds line breaks and runs of spaces into single spaces, so the description adds
  // one paragraph.
  if (described && programmes.now && !programmes.now->description.isEmpty())
    lines.text += u'\n' + programmes.now->description.simplified();
  return lines;
}
