#pragma once

// A transport stream kept ready from its latest whole key frame on, with the program tables
// before it (TsStartPoint), so that a reader joining it shows a picture at once.

#include <QByteArray>

#include "platform/pipe/ReadyTrim.h"
#include "platform/ts/TsStartPoint.h"

class TsKeyFrameTrim : public ReadyTrim {
 public:
  // False once this much has come without the packets' alignment: no transport stream.
  bool Trim(QByteArray& held) override;
  void Restart() override { scanned_ = 0; }
  // Whether a key frame has been found.
  bool FromKeyFrame() const { return fromKeyFrame_; }

 private:
  TsStartPoint startPoint_;
  qsizetype scanned_ = 0;
  bool fromKeyFrame_ = false;
};
