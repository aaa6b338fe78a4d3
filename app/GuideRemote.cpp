/*
 * Sorts full-screen keys between the guide and its caller. An open guide takes each key first, so
 * letters like `g` and `i` reach its filter; a false return leaves the key to the caller.
 */
#include "app/GuideRemote.h"

#include <QKeyEvent>

#include "app/TForm1.h"
#include "channels/guide/ProgrammeGuide.h"

GuideRemote::GuideRemote(TForm1& form, std::function<void(int row)> play,
                         std::function<void()> describe)
    : overlay_(form, *form.ValueListEditor1), describe_(std::move(describe)) {
  connect(&overlay_, &GuideOverlay::Play, this, std::move(play));
}

bool GuideRemote::Key(const QKeyEvent& key, int playingRow) {
  if (overlay_.IsOpen()) {
    overlay_.Key(key);
    return true;
  }
  if (key.key() == Qt::Key_G) {
    overlay_.Open(playingRow);
    return true;
  }
  if (key.key() == Qt::Key_I && Guide && Guide->HasGuides()) {
    describe_();
    return true;
  }
  return false;
}
