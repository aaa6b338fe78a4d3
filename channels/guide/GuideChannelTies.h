#pragma once

// What a dropped playlist told of each of its channels for the guide, by the channel's
// address: its guide id (tvg-id), the name the guide knows it by (tvg-name) and its logo
// (tvg-logo). Kept in a file of efir's own beside the guide's cache, not in the channel file.

#include <QHash>
#include <QString>

struct GuideTie {
  QString guideId;
  QString guideName;
  QString logo;

  bool operator==(const GuideTie&) const = default;
};

class GuideChannelTies {
 public:
  // The ties in the file at `path`; none when it is missing or unreadable.
  static GuideChannelTies Read(const QString& path);
  // Writes the ties in one step; false when the file cannot be replaced.
  bool Write(const QString& path) const;

  // Ties `address` as told, in place of what it had; true when that changed anything. A tie
  // that tells nothing unties it.
  bool Tie(const QString& address, const GuideTie& tie);
  // The address's tie; an empty one when it has none.
  GuideTie Of(const QString& address) const { return ties_.value(address); }
  const QHash<QString, GuideTie>& All() const { return ties_; }

 private:
  QHash<QString, GuideTie> ties_;
};
