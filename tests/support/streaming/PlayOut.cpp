/*
 * Plays a transport stream file round after round at the pace of its timeline, as a live
 * broadcast. A position is a round and a packet in it; DueAt turns one into a clock time and
 * PositionAt goes the other way. Both count from the same file start, so clients that share it are
 * at the same point of the broadcast whenever they join. PlayOut alternates between the two and
 * reports its progress, which SentPast can compare with the target from FirstWholeKeyFrame.
 */
#include "support/streaming/PlayOut.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace streaming {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr int kGarbageBlock = 64 * 1024;
constexpr auto kGarbageInterval = std::chrono::milliseconds(16);  // about 4 MB/s

// With a file of 10 seconds, a packet due at 1.5 in round 2 is due 21.5 seconds after the file
// start.
Clock::time_point DueAt(const TsTimeline& timeline, Clock::time_point fileStart, PlayPosition at) {
  const Seconds offset(static_cast<double>(at.round) * timeline.Duration() +
                       timeline.Due(at.packet));
  return fileStart + std::chrono::duration_cast<Clock::duration>(offset);
}

QByteArray GarbageBlock() {
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(4);
  std::uniform_int_distribution<int> byte(0, 255);
  QByteArray block(kGarbageBlock, '\0');
  for (char& value : block) {
    // Without the transport stream's sync byte no run of it can pass for packets.
    value = static_cast<char>(byte(random));
    if (value == 0x47) value = 0x46;
  }
  return block;
}

}  // namespace

QByteArray TsResponseHead() {
  return "HTTP/1.0 200 OK\r\n"
         "Content-Type: video/mp2t\r\n"
         "Cache-Control: no-cache\r\n"
         "Connection: close\r\n\r\n";
}

PlayPosition PositionAt(const TsTimeline& timeline, Clock::time_point fileStart,
                        Clock::time_point now) {
  // A time before the file start counts as 0. With a 10-second file, 23.5 seconds is round 2 at
  // 3.5 seconds; when no packet is left after that offset, the position moves to packet 0 of the
  // next round. The duration must be above zero.
  const double elapsed = std::max(0.0, Seconds(now - fileStart).count());
  PlayPosition at;
  at.round = static_cast<long long>(std::floor(elapsed / timeline.Duration()));
  at.packet = timeline.FirstDueAfter(elapsed - static_cast<double>(at.round) * timeline.Duration());
  if (at.packet == timeline.PacketCount()) at = {at.round + 1, 0};
  return at;
}

bool PlayOut(Connection& connection, const TsTimeline& timeline, Clock::time_point fileStart,
             PlayPosition from, Clock::time_point until, const SentUpTo& sent) {
  const PlayOutSink sink{
      [&](Clock::time_point when) { return connection.WaitUntil(when); },
      [&](const char* bytes, size_t length) { return connection.Send(bytes, length); }};
  return PlayOut(sink, timeline, fileStart, from, until, sent);
}

bool PlayOut(const PlayOutSink& sink, const TsTimeline& timeline, Clock::time_point fileStart,
             PlayPosition from, Clock::time_point until, const SentUpTo& sent) {
  for (PlayPosition at = from;;) {
    const auto due = DueAt(timeline, fileStart, at);
    // True means that `until` was reached; a stop or a failed send returns false.
    if (due >= until) return sink.waitUntil(until);
    if (!sink.waitUntil(due)) return false;
    // Everything due by now goes out in one piece.
    const PlayPosition next = PositionAt(timeline, fileStart, Clock::now());
    // At packet 100 with the clock at packet 140 of the same round, packets 100 to 139 go out
    // together. At least one is sent, so the loop moves on. If the clock is in a later round, only
    // the rest of this one goes, since a single send cannot run past the file's end.
    const int end =
        next.round == at.round ? std::max(next.packet, at.packet + 1) : timeline.PacketCount();
    const size_t length = static_cast<size_t>(end - at.packet) * TsTimeline::kPacketSize;
    if (!sink.send(timeline.Packet(at.packet), length)) return false;
    at =
        end == timeline.PacketCount() ? PlayPosition{at.round + 1, 0} : PlayPosition{at.round, end};
    // The reported position is the first packet not yet sent.
    if (sent) sent(at);
  }
}

PlayPosition FirstWholeKeyFrame(const TsTimeline& timeline, PlayPosition from) {
  // Falls back to the next round's first key frame, or to that round's last packet when the file
  // has none.
  if (const TsTimeline::KeyFrame* key = timeline.FirstKeyFrameFrom(from.packet))
    return {from.round, key->last};
  if (timeline.KeyFrames().empty()) return {from.round + 1, timeline.PacketCount() - 1};
  return {from.round + 1, timeline.KeyFrames().front().last};
}

bool SentPast(PlayPosition end, PlayPosition at) {
  // `end` is exclusive: {2, 11} is past {2, 10}, but {2, 10} is not.
  return end.round > at.round || (end.round == at.round && end.packet > at.packet);
}

void SendGarbage(Connection& connection) {
  static const QByteArray block = GarbageBlock();
  // `next` advances by the fixed interval, not from the current time, so a slow send is caught up
  // afterwards.
  for (auto next = Clock::now(); connection.Send(block); next += kGarbageInterval) {
    if (!connection.WaitUntil(next + kGarbageInterval)) return;
  }
}

}  // namespace streaming
