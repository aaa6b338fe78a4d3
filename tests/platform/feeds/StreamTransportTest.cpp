/*
 * Feeds streams from loopback servers through StreamFeed and checks what comes out: how the buffer
 * ended, how the transfer ended, and the bytes. FeedOf runs one feed to its end and copies the
 * results out of it, and the table pairs a scripted server behaviour with the results it must
 * give. Proxy and certificate handling have tests of their own. Timings, environment variables and
 * the trusted certificates are shared by the whole process, so each is set before the feed that
 * depends on it and put back afterwards.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/feeds/FeedTimings.h"
#include "platform/feeds/StreamFeed.h"
#include "platform/hls/HlsStart.h"
#include "platform/net/TlsPolicy.h"
#include "support/streaming/PlaylistServers.h"
#include "support/streaming/ScriptedServer.h"
#include "support/streaming/TlsServer.h"

namespace {

using streaming::Connection;
using streaming::ScriptedServer;
using streaming::SendDocument;

// Has to stay well above the compressed silence of 300 ms, so that a feed from a silent server
// ends by itself before the test gives up on it.
constexpr int kWaitMilliseconds = 10000;

// The feeds' times, compressed for a test.
class CompressedTimings {
 public:
  CompressedTimings() {
    // Starts from the default timings and shortens the silence alone.
    FeedTimings compressed;
    compressed.silence = std::chrono::milliseconds(300);
    SetFeedTimings(compressed);
  }
  ~CompressedTimings() { SetFeedTimings(saved_); }
  // A copy would put the old timings back a second time, perhaps in the middle of another test.
  CompressedTimings(const CompressedTimings&) = delete;
  CompressedTimings& operator=(const CompressedTimings&) = delete;

 private:
  // Initialised before the constructor's body runs, so it holds the timings from before the
  // change.
  FeedTimings saved_ = CurrentFeedTimings();
};

// An environment variable set, or unset, for one test.
class EnvironmentScope {
 public:
  // The old value is read before Set replaces it. Scopes that overlap must end in reverse order,
  // as local variables do, or an outer value is restored too early.
  EnvironmentScope(const char* name, const std::optional<QByteArray>& value)
      : name_(name),
        saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    Set(value);
  }
  ~EnvironmentScope() { Set(saved_); }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  // No value means that the variable is removed, which keeps "was not set" apart from "was set to
  // something" when the destructor restores it.
  void Set(const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(name_, *value);
    } else {
      qunsetenv(name_);
    }
  }
  // Only the pointer is kept, so the name must outlive the scope; a string literal does.
  const char* name_;
  std::optional<QByteArray> saved_;
};

// A copy of the results, since the feed and its buffer are gone when FeedOf returns. `end` is how
// the buffer closed, and `outcome` tells why the transfer did: both a 404 and a redirect loop end
// as Refused, but with different outcomes.
struct Fed {
  FeedBuffer::End end = FeedBuffer::End::None;
  FeedOutcome outcome;
  FeedBuffer::Response response;
  QByteArray body;
};

// Everything a feed of `address` brings until it ends.
Fed FeedOf(const QString& address) {
  StreamFeed feed(address.toUtf8(), "efir-test");
  FeedBuffer& buffer = feed.Buffer();
  Fed fed;
  // The buffer is emptied at each poll, so a long body is not held back for want of a reader. On a
  // timeout the end stays None, and the caller's own checks fail too.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        fed.body += buffer.TakeAll();
        return buffer.Ending() != FeedBuffer::End::None;
      },
      kWaitMilliseconds));
  // Bytes may arrive between the last TakeAll and the check that saw the end; this picks them up.
  fed.body += buffer.TakeAll();
  fed.end = buffer.Ending();
  fed.outcome = buffer.Outcomes();
  fed.response = buffer.Responses();
  return fed;
}

// Gives each line of that name, so that a field sent twice shows as two lines. The match is
// case-sensitive and at the start of a line; trimming takes off the carriage return that splitting
// at the newline leaves.
QList<QByteArray> FieldLines(const QByteArray& request, const QByteArray& name) {
  QList<QByteArray> lines;
  for (const QByteArray& line : request.split('\n')) {
    if (line.startsWith(name + ":")) lines.append(line.trimmed());
  }
  return lines;
}

bool Redirect(Connection& connection, const QByteArray& location) {
  return SendDocument(connection, "302 Found", {}, "Location: " + location + "\r\n");
}

// The IPv6 server is started only by the case that needs it, so the other cases do not depend on
// the machine having IPv6.
struct Servers {
  ScriptedServer v4;
  std::optional<ScriptedServer> v6;
};

// One server behaviour and what a feed must make of it. An empty `check` means that the end, the
// outcome and the body say enough.
struct TransportCase {
  const char* label;
  // Sets the servers up; returns the address to feed from.
  std::function<QString(Servers&)> serve;
  FeedBuffer::End end;
  TransferEnd outcome;
  QByteArray body;
  // What else must hold of the requests the first server saw and of what came.
  std::function<void(const Servers&, const Fed&)> check = {};
};

void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.label; }

class StreamTransportTest : public testing::TestWithParam<TransportCase> {};

TEST_P(StreamTransportTest, FeedsWhatTheServerMeant) {
  // Must stand before the feed is made, and lasts until the checks are done.
  const CompressedTimings timings;
  Servers servers;
  const TransportCase& c = GetParam();
  const Fed fed = FeedOf(c.serve(servers));
  EXPECT_EQ(fed.end, c.end);
  EXPECT_EQ(fed.outcome.end, c.outcome);
  EXPECT_EQ(fed.body, c.body);
  // Comes last because it reads the server's record of requests, which is complete only once the
  // feed has ended.
  if (c.check) c.check(servers, fed);
}

// Unpacks to the body that the gzip case expects, so the two have to change together.
const QByteArray kGzipped = QByteArray::fromHex(
    "1f8b08000000000002034b5448cecf2d284a2d2e4e4d51284a2dc8a9040083a9bb2012000000");

INSTANTIATE_TEST_SUITE_P(
    Loopback, StreamTransportTest,
    testing::Values(
        TransportCase{"chunked",
                      [](Servers& s) {
                        s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                          // Each chunk is led by its size in hexadecimal, and a size of 0 ends the
                          // body. The sizes and line breaks must not reach the reader: 5 + 7 + 4
                          // bytes make the 16 of "first, then more".
                          return c.Send(
                              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "5\r\nfirst\r\n7\r\n, then \r\n4\r\nmore\r\n0\r\n\r\n");
                        });
                        return s.v4.Url("/live.ts");
                      },
                      FeedBuffer::End::Finished, TransferEnd::Finished, "first, then more"},
        TransportCase{
            "gzip",
            [](Servers& s) {
              s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                return SendDocument(c, "200 OK", kGzipped, "Content-Encoding: gzip\r\n");
              });
              return s.v4.Url("/live.ts");
            },
            FeedBuffer::End::Finished, TransferEnd::Finished, "a compressed reply",
            [](const Servers& s, const Fed&) {
              // Besides unpacking, the feed has to offer compression in its request. value(0)
              // gives an empty request if none came, so the check fails without indexing past the
              // end.
              EXPECT_FALSE(
                  streaming::HeaderValue(s.v4.Requests().value(0), "Accept-Encoding").isEmpty());
            }},
        TransportCase{"icy",
                      [](Servers& s) {
                        s.v4.On("/radio", [](Connection& c, const QByteArray&) {
                          // The status line says ICY in place of an HTTP version, and no length is
                          // told, so the body lasts until the connection ends.
                          c.Send(
                              "ICY 200 OK\r\nicy-name: Radio\r\nContent-Type: audio/mpeg\r\n\r\n"
                              "sound");
                          return false;
                        });
                        return s.v4.Url("/radio");
                      },
                      FeedBuffer::End::Finished, TransferEnd::Finished, "sound"},
        TransportCase{
            "redirect_chain",
            [](Servers& s) {
              s.v4.On("/a", [](Connection& c, const QByteArray&) { return Redirect(c, "/b"); });
              s.v4.On("/b", [](Connection& c, const QByteArray&) { return Redirect(c, "/c"); });
              s.v4.On("/c", [](Connection& c, const QByteArray&) {
                return SendDocument(c, "200 OK", "arrived");
              });
              return s.v4.Url("/a");
            },
            FeedBuffer::End::Finished, TransferEnd::Finished, "arrived",
            [](const Servers& s, const Fed& fed) {
              // The response names the address finally reached, not the one typed, which is what
              // relative addresses in a playlist need.
              EXPECT_EQ(fed.response.location.toString(), s.v4.Url("/c"));
            }},
        TransportCase{"redirect_loop",
                      [](Servers& s) {
                        // The server never stops redirecting, so the client's own limit ends it:
                        // the first request and five followed redirects make the six expected.
                        s.v4.On("/loop", [](Connection& c, const QByteArray&) {
                          return Redirect(c, "/loop");
                        });
                        return s.v4.Url("/loop");
                      },
                      FeedBuffer::End::Refused,
                      TransferEnd::Misdirected,
                      {},
                      [](const Servers& s, const Fed&) { EXPECT_EQ(s.v4.Requests().size(), 6); }},
        TransportCase{"redirect_to_another_scheme",
                      [](Servers& s) {
                        // A redirect may not lead out of the schemes a feed reads; the target is
                        // not tried and the outcome is Misdirected.
                        s.v4.On("/a", [](Connection& c, const QByteArray&) {
                          return Redirect(c, "ftp://127.0.0.1/file.ts");
                        });
                        return s.v4.Url("/a");
                      },
                      FeedBuffer::End::Refused,
                      TransferEnd::Misdirected,
                      {}},
        TransportCase{"credentials_in_the_address",
                      [](Servers& s) {
                        // Without the expected Authorization field the reply is a 401, so
                        // "welcome" shows that the user and password in the address were sent as
                        // credentials.
                        s.v4.On("/private.ts", [](Connection& c, const QByteArray& request) {
                          const bool known = streaming::HeaderValue(request, "Authorization") ==
                                             "Basic dXNlcjpwYXNz";
                          return known ? SendDocument(c, "200 OK", "welcome")
                                       : SendDocument(c, "401 Unauthorized", {},
                                                      "WWW-Authenticate: Basic realm=\"tv\"\r\n");
                        });
                        return s.v4.Url("/private.ts").replace("http://", "http://user:pass@");
                      },
                      FeedBuffer::End::Finished, TransferEnd::Finished, "welcome"},
        TransportCase{"no_credentials",
                      [](Servers& s) {
                        s.v4.On("/private.ts", [](Connection& c, const QByteArray&) {
                          // The refusal has a body of its own, which must not be fed as if it were
                          // the stream: the expected body is empty.
                          return SendDocument(c, "401 Unauthorized", "who are you",
                                              "WWW-Authenticate: Basic realm=\"tv\"\r\n");
                        });
                        return s.v4.Url("/private.ts");
                      },
                      FeedBuffer::End::Refused,
                      TransferEnd::Refused,
                      {},
                      [](const Servers&, const Fed& fed) { EXPECT_EQ(fed.outcome.status, 401); }},
        TransportCase{"not_found",
                      [](Servers& s) { return s.v4.Url("/gone.ts"); },
                      FeedBuffer::End::Refused,
                      TransferEnd::Refused,
                      {},
                      [](const Servers&, const Fed& fed) { EXPECT_EQ(fed.outcome.status, 404); }},
        TransportCase{"ipv6_literal",
                      [](Servers& s) {
                        // The handler below refers to this server, which lives in the case's
                        // Servers and so lasts through the feed.
                        ScriptedServer& server = s.v6.emplace(streaming::Loopback::V6);
                        server.On("/live.ts", [&server](Connection& c, const QByteArray& request) {
                          // The Host field must keep the brackets round the address and name the
                          // port; otherwise the server answers 400 and the case fails.
                          const QByteArray expected = "[::1]:" + QByteArray::number(server.Port());
                          return streaming::HeaderValue(request, "Host") == expected
                                     ? SendDocument(c, "200 OK", "over v6")
                                     : SendDocument(c, "400 Bad Request", {});
                        });
                        return server.Url("/live.ts");
                      },
                      FeedBuffer::End::Finished, TransferEnd::Finished, "over v6"},
        TransportCase{
            "header_fields_take_the_place_of_the_transfers_own",
            [](Servers& s) {
              s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                return SendDocument(c, "200 OK", "fielded");
              });
              return s.v4.Url("/live.ts") +
                     "|Host=tv.example&Connection=close&X-Token=7&User-Agent=Box";
            },
            FeedBuffer::End::Finished, TransferEnd::Finished, "fielded",
            [](const Servers& s, const Fed&) {
              const QByteArray request = s.v4.Requests().value(0);
              // Comparing with a list of one also rules out a second line: the typed field must
              // replace the transfer's own, not be added to it.
              EXPECT_EQ(FieldLines(request, "Host"), QList<QByteArray>{"Host: tv.example"});
              EXPECT_EQ(FieldLines(request, "Connection").size(), 1);
              EXPECT_EQ(FieldLines(request, "User-Agent"), QList<QByteArray>{"User-Agent: Box"});
              EXPECT_EQ(streaming::HeaderValue(request, "X-Token"), "7");
            }},
        TransportCase{"reset_mid_stream",
                      [](Servers& s) {
                        s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                          c.Send("HTTP/1.1 200 OK\r\n\r\npartial");
                          // The client has the bytes before the reset comes.
                          c.WaitUntil(streaming::Clock::now() + std::chrono::milliseconds(100));
                          // Once part of a stream has come, a reset counts as its end: the feed is
                          // Finished and keeps "partial". The next case resets before a reply, and
                          // that is a refusal.
                          c.Reset();
                          return false;
                        });
                        return s.v4.Url("/live.ts");
                      },
                      FeedBuffer::End::Finished, TransferEnd::Finished, "partial"},
        TransportCase{"reset_before_a_reply",
                      [](Servers& s) {
                        s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                          c.Reset();
                          return false;
                        });
                        return s.v4.Url("/live.ts");
                      },
                      FeedBuffer::End::Refused,
                      TransferEnd::Closed,
                      {}},
        TransportCase{"never_answers",
                      [](Servers& s) {
                        s.v4.On("/live.ts", [](Connection& c, const QByteArray&) {
                          // This side never speaks, so the compressed silence of 300 ms is what
                          // ends the feed.
                          c.WaitUntil(streaming::Clock::time_point::max());
                          return false;
                        });
                        return s.v4.Url("/live.ts");
                      },
                      FeedBuffer::End::Refused,
                      TransferEnd::Silent,
                      {}}),
    [](const testing::TestParamInfo<TransportCase>& info) { return info.param.label; });

TEST(StreamTransportProxyTest, GoesThroughTheProxyTheEnvironmentNamesUnlessNoProxyNamesTheHost) {
  ScriptedServer proxy;
  proxy.On("/live.ts", [](Connection& c, const QByteArray&) {
    return SendDocument(c, "200 OK", "through the proxy");
  });
  ScriptedServer direct;
  direct.On("/live.ts",
            [](Connection& c, const QByteArray&) { return SendDocument(c, "200 OK", "direct"); });
  const EnvironmentScope httpProxy("http_proxy", proxy.Url({}).toUtf8());
  // Cleared so that a proxy set on the machine running the test cannot interfere.
  const EnvironmentScope allProxy("all_proxy", std::nullopt);
  {
    // Held in a block of its own, so that the machine's value is back before the second scope for
    // the same variable saves it.
    const EnvironmentScope noProxy("no_proxy", std::nullopt);
    // The name need not resolve: the proxy is handed the whole address and answers in the host's
    // place.
    EXPECT_EQ(FeedOf("http://channel.example/live.ts").body, "through the proxy");
    // A request to a proxy carries the full address in its first line, where a direct one has the
    // path alone.
    EXPECT_TRUE(proxy.Requests().value(0).startsWith("GET http://channel.example/live.ts "));
  }
  const EnvironmentScope noProxy("no_proxy", "127.0.0.1");
  EXPECT_EQ(FeedOf(direct.Url("/live.ts")).body, "direct");
  // Still the one request from the first feed, so the second went past the proxy.
  EXPECT_EQ(proxy.Requests().size(), 1);
}

TEST(StreamTransportTlsTest,
     RefusesAnUnknownCertificateAsAFailedConnectionAndTrustsATestAuthority) {
  streaming::TlsServer server;
  server.Put("live.ts", "secured");
  // Fetched before the authority is trusted, so the failure is due to the certificate; the second
  // fetch differs in the trust alone.
  const Fed refused = FeedOf(server.Url("live.ts"));
  EXPECT_EQ(refused.end, FeedBuffer::End::Refused);
  EXPECT_EQ(refused.outcome.end, TransferEnd::Insecure);

  SetTrustedCertificatesFile(server.CertificateFile().toUtf8());
  const Fed trusted = FeedOf(server.Url("live.ts"));
  // The setting is not tied to a scope, so it is put back by hand as soon as the feed has ended.
  SetTrustedCertificatesFile({});
  EXPECT_EQ(trusted.outcome.end, TransferEnd::Finished);
  EXPECT_EQ(trusted.body, "secured");
}

}  // namespace
