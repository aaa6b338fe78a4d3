/*
 * Checks how a typed stream address is split into the location to open and the header fields
 * written after its last bar, and how an address is reduced to the provider it belongs to. The
 * first part is a table of cases run through SplitStreamAddress, the second a short list run
 * through ProviderOf.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/streams/StreamAddress.h"

namespace {

struct AddressCase {
  const char* label;
  QByteArray typed;
  QByteArray location;
  QByteArray userAgent;
  QByteArray referrer;
  // The fields other than the user agent and the referrer, in the order typed and with their names
  // as typed.
  QList<HeaderField> otherFields;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class StreamAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(StreamAddressTest, TakesTheHeaderFieldsApart) {
  const AddressCase& c = GetParam();
  const StreamAddress split = SplitStreamAddress(c.typed);
  EXPECT_EQ(split.location, c.location);
  EXPECT_EQ(split.userAgent, c.userAgent);
  EXPECT_EQ(split.referrer, c.referrer);
  EXPECT_EQ(split.otherFields, c.otherFields);
}

// Fields are separated before their values are decoded, so the %26 in X%26Y gives an ampersand
// inside the value and starts no new field. A field whose decoded value holds a line break or a
// zero byte, or whose name holds a space, is dropped whole, and those after it are still read: of
// the four fields in that case only Ok=1 is left.
INSTANTIATE_TEST_SUITE_P(
    Addresses, StreamAddressTest,
    testing::Values(
        AddressCase{"NoFields", "http://h/ch.ts", "http://h/ch.ts", {}, {}, {}},
        AddressCase{"UserAgentAndReferer",
                    "http://h/ch.ts|User-Agent=Foo&Referer=http://site/",
                    "http://h/ch.ts",
                    "Foo",
                    "http://site/",
                    {}},
        AddressCase{"NamesInAnyCaseAndValuesPercentDecoded",
                    "HTTPS://h/ch.ts|user-agent=Foo%2F1.0%20(X%26Y)&REFERRER=http://s/%3Fa=1",
                    "HTTPS://h/ch.ts",
                    "Foo/1.0 (X&Y)",
                    "http://s/?a=1",
                    {}},
        AddressCase{"OtherFieldsKeepTheirOrder",
                    "http://h/a|X-Token=t%3D1&Origin=http://o/",
                    "http://h/a",
                    {},
                    {},
                    {{"X-Token", "t=1"}, {"Origin", "http://o/"}}},
        AddressCase{"OnlyTheLastBarStartsTheFields",
                    "http://h/a|b?c|User-Agent=U",
                    "http://h/a|b?c",
                    "U",
                    {},
                    {}},
        AddressCase{"FieldsThatWouldAddFieldsAreDropped",
                    "http://h/a|User-Agent=U%0D%0AX-Evil: 1&Bad Name=v&Nul=%00&Ok=1",
                    "http://h/a",
                    {},
                    {},
                    {{"Ok", "1"}}},
        AddressCase{"PartsWithoutValuesAreIgnored",
                    "http://h/a|junk&&=x&Referer=r",
                    "http://h/a",
                    {},
                    "r",
                    {}},
        AddressCase{"OnlyHttpAddressesHaveFields",
                    "mms://h/live|User-Agent=U",
                    "mms://h/live|User-Agent=U",
                    {},
                    {},
                    {}},
        AddressCase{"LocalPathsHaveNone", "/home/u/a|b.ts", "/home/u/a|b.ts", {}, {}, {}}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.label; });

// Connections are counted per provider: two addresses share one only when their scheme, host
// and port do, whatever their paths, cases and header fields.
TEST(ProviderOfTest, IsTheSchemeHostAndPort) {
  // The port is written out even when the address leaves it to the scheme, 80 for http and 443 for
  // https, so that both spellings give the same key. A port inside a header field does not count,
  // and an IPv6 host loses its brackets.
  const std::pair<QByteArray, QString> cases[] = {
      {"http://h.example/a.ts", "http://h.example:80"},
      {"HTTP://H.Example:80/b.ts|User-Agent=U", "http://h.example:80"},
      {"https://h.example/live/c.m3u8", "https://h.example:443"},
      {"http://h.example:8080/d|Referer=http://other.example:9/", "http://h.example:8080"},
      {"http://[::1]:8016/e.ts", "http://::1:8016"},
  };
  // The cases have no labels, so a failure prints the address instead.
  for (const auto& [address, provider] : cases)
    EXPECT_EQ(ProviderOf(address), provider) << address.constData();
}

}  // namespace
