#pragma once

// The streams kept ready for the channels the program may switch to next, so that a switch to
// one of them starts from bytes already there: each a feed of its own, held from its latest
// key frame, or a live HLS channel from its latest segment (its playlist refreshed, no
// connection held between fetches). Only MPEG-TS over http(s), and HLS of it, is kept so. What
// happens to them, and to the playing stream beside them, is reported: which channels are kept
// ready, and which providers allow it, is the caller's decision. GUI thread only; the feeds go
// when the application ends.

#include <QByteArray>
#include <QList>
#include <memory>

#include <functional>

#include "platform/feeds/ReadyReport.h"
#include "platform/feeds/StreamFeed.h"

namespace readyfeeds {

// Keeps the streams of these addresses (as typed) ready, and lets go of those kept for others
// first. An address that cannot be kept ready is passed over. The ready connections to one
// provider are made one after the other, the most wanted first, each once the one before has
// had its answer and what came of it has been heard: each knows how many connections to the
// provider were open when it was made.
void KeepReady(const QList<QByteArray>& addresses);

// The feed kept ready for `address`, taken out of the ready ones; null when there is none.
// From then on `address` plays, and is not kept ready beside itself; no ready connection not
// yet made is made for the channel left. `userAgent` is what the engine sends: ready feeds
// send it too.
std::shared_ptr<StreamFeed> Take(const QByteArray& address, const QByteArray& userAgent);

// The playing stream of `address` has broken off: reported with the ready connections made to
// its provider within the cut-off time before, and how many were open beside each then.
void PlayingBroke(const QByteArray& address);

// `hear` is told, on the GUI thread and outside the calls here, each feed that ended or proved
// to be no transport stream (it is no longer kept ready then), and each break of the playing
// stream.
void OnReport(std::function<void(const ReadyReport&)> hear);

// The bytes the feeds kept ready hold together.
qsizetype ReadyBytes();

}  // namespace readyfeeds
