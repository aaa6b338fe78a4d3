#pragma once

#include <QString>
#include <vector>

// Test clips made with the ffmpeg command-line tool. Each clip is made once per build, on first
// use by any test program or benchmark, into a folder of the build tree that they all share; a
// failure to make one throws std::runtime_error with ffmpeg's output.
namespace testmedia {

// MPEG-TS, H.264 + AAC, 320x240 testsrc2 pattern at 25 frames/s, a key frame every second,
// 10 s long. Every clip made here starts with a key frame.
QString TransportStreamClip();
// The same, 2 s long: a stream that soon reaches its end.
QString ShortClip();
// The pattern at 1920x1080 and 50 frames/s, 12 s long, a key frame every second: what a full
// HD channel sends.
QString HighDefinitionClip();
// ASF, WMV2 + WMA2, 320x240 testsrc2 pattern, 10 s long: what an MMS server plays out.
QString AsfClip();
// MPEG-TS with AAC sound only, 10 s long.
QString AudioOnlyClip();

// Clips for the channel-switch benchmark: MPEG-TS, a key frame every second, 30 s long.
// Moving testsrc2 pattern at about 2.5 Mbit/s; `variant` (0 or 1) gives two distinct channels.
QString BroadcastClip(int variant);
// `count` channels of BroadcastClip, its two variants in turn.
std::vector<QString> BroadcastClips(int count);
// Shaped like a real broadcast: the moving pattern with noise that changes every frame, so
// that key frames are big, at about 3 Mbit/s of variable rate with a rate buffer of 1.5 s, and
// sound muxed with ffmpeg's default delay; `variant` as above.
QString BroadcastLikeClip(int variant);
// A still picture with quiet sound at about 0.15 Mbit/s; `variant` as above.
QString StillPictureClip(int variant);

// Copies `clip` into `folder` under a name with Cyrillic letters (keeping its extension) and
// returns the copy's path.
QString CopyUnderCyrillicName(const QString& clip, const QString& folder);

}  // namespace testmedia
