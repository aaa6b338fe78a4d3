/*
 * Shortens text to a limit, stopping one unit earlier where the cut would split a surrogate pair.
 */
#include "platform/forms/WindowSystemText.h"

QString CutToLength(const QString& text, qsizetype maxLength) {
  if (text.size() <= maxLength) return text;
  const qsizetype length =
      maxLength > 0 && text[maxLength - 1].isHighSurrogate() ? maxLength - 1 : maxLength;
  return text.left(length);
}
