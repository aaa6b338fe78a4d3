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
// What a busy full HD channel sends: the pattern at 1920x1080 and 50 frames/s with noise that
// changes every frame, H.264 High at 15 Mbit/s with one slice per picture (as most encoders
// make it), 20 s long.
QString BusyHighDefinitionClip();
// The pattern at 3840x2160 and 50 frames/s in HEVC at about 20 Mbit/s, 12 s long.
QString UltraHighDefinitionHevcClip();
// ASF, WMV2 + WMA2, 320x240 testsrc2 pattern, 10 s long: what an MMS server plays out.
QString AsfClip();
// MPEG-TS with AAC sound only, 10 s long.
QString AudioOnlyClip();

// Clips for the channel-switch benchmark: MPEG-TS, a key frame every second, 30 s long.
// Moving testsrc2 pattern at about 2.5 Mbit/s; `variant` (0 or 1) gives two distinct channels.
// With `reordered`, B-frames in a pyramid, as x264 makes them by default: the stream declares a
// reorder depth of two pictures, which the decoder holds back at the start; without, none.
QString BroadcastClip(int variant, bool reordered = true);
// `count` channels of BroadcastClip, its two variants in turn.
std::vector<QString> BroadcastClips(int count);
// The same pattern in HEVC, as x265 makes it by default (B-frames in a pyramid), about
// 2.4 Mbit/s, a key frame every second.
QString BroadcastHevcClip(int variant);
// Shaped like a real broadcast: the moving pattern with noise that changes every frame, so
// that key frames are big, at about 3 Mbit/s of variable rate with a rate buffer of 1.5 s, and
// sound muxed with ffmpeg's default delay; `variant` as above. Longer when `seconds` says so.
QString BroadcastLikeClip(int variant, int seconds = 30);
// A still picture with quiet sound at about 0.15 Mbit/s; `variant` as above.
QString StillPictureClip(int variant);

// MPEG-TS, a plain blue picture (by default 320x256, the shape of a 1280x1024 screen) at 25
// frames/s with sound, a key frame every second, 10 s long.
QString PlainColourClip(const QString& size = "320x256");
// MPEG-TS, a clock: a plain grey picture whose level tells the second of the clip it shows
// (ClockSecond), 40 s long, at 320x240 and 25 frames/s with sound, a key frame every second.
QString ClockClip();
// The second of ClockClip that a picture of it shows, from its grey level read back (0 to 255).
int ClockSecond(int greyLevel);

// MPEG-TS, the pattern with two sound tracks: English (440 Hz) first, Russian (880 Hz) second.
QString TwoSoundTracksClip();
// MPEG-TS, 720x576 at 25 frames/s, of vertical bars moving sideways 12 pixels a field: woven
// from the fields of a 50 frames/s source and marked interlaced, top field first, 6 s long.
QString WovenInterlacedClip();
// The same bars as progressive frames, every second frame of the source.
QString ProgressiveTwinClip();

// The segments ffmpeg's HLS segmenter cuts `clip` into, one per key frame of a clip that has
// one every second, in order; their time stamps are the clip's own.
std::vector<QString> HlsSegments(const QString& clip);

// Copies `clip` into `folder` under a name with Cyrillic letters (keeping its extension) and
// returns the copy's path.
QString CopyUnderCyrillicName(const QString& clip, const QString& folder);

}  // namespace testmedia
