/*
 * Feeds whole playlists to ParseM3u as raw bytes, together with the location they came from, and
 * checks the entries, the guides and the hls flag that come back. One table of cases compares the
 * name and address of every entry, and a second compares just the title of a single entry. The
 * location is part of the input: relative addresses are resolved against it, and a network
 * location admits fewer kinds of address than a local one. The remaining tests cover HLS, the
 * bounds on entries and bytes, and the programme guide attributes.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QStringList>
#include <QUrl>

#include "platform/streams/M3uPlaylist.h"

namespace {

// As the base of a local playlist, this turns the entry news.ts into a plain path in /srv/tv and
// lets entries name local files.
const QUrl kLocal = QUrl::fromLocalFile("/srv/tv/list.m3u");
// As the base of a network playlist, this resolves relative entries inside lists on the same host,
// while entries that name local files are left out.
const QUrl kNetwork("http://provider.example/lists/tv.m3u");

// The cases fill this by position, so a change in the order of the fields has to be made in every
// case too.
struct PlaylistCase {
  // Also the generated test's name, so it must be unique within the suite and hold only letters,
  // digits and underscores.
  const char* label;
  // Bytes rather than a QString, because finding the encoding is part of what is tested.
  QByteArray text;
  QUrl location;
  QStringList expected;  // name|address of every entry
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const PlaylistCase& c, std::ostream* os) { *os << c.label; }

// One string for each entry lets a single comparison check count, order, names and addresses. The
// bar only joins the two parts and is never split again, since an address may hold bars of its
// own.
QStringList Rows(const M3uPlaylist& playlist) {
  QStringList rows;
  for (const PlaylistEntry& entry : playlist.entries) rows << entry.name + u'|' + entry.address;
  return rows;
}

// Shared by the three UTF-16 cases, so that they differ only in byte order and in whether a mark
// comes first. It mixes ASCII, where one byte of each pair is zero, with Cyrillic, where neither
// is.
const QString kUtf16Playlist =
    QStringLiteral("#EXTM3U\r\n#EXTINF:-1,Первый канал\r\nhttp://h.example/1.ts\r\n");

// The encoder writes no byte order mark unless asked to, so the case that needs one puts it in
// front itself. The result is converted to a QByteArray in the return, while the local encoder it
// depends on still exists.
QByteArray Utf16(QStringEncoder::Encoding encoding, const QString& text) {
  QStringEncoder encoder(encoding);
  return encoder(text);
}

class M3uPlaylistTest : public testing::TestWithParam<PlaylistCase> {};

// None of these playlists is HLS, so the flag is checked for each of them before the rows.
TEST_P(M3uPlaylistTest, GivesTheChannelsInOrder) {
  const PlaylistCase& c = GetParam();
  const M3uPlaylist playlist = ParseM3u(c.text, c.location);
  EXPECT_FALSE(playlist.hls);
  EXPECT_EQ(Rows(playlist), c.expected);
}

// Some rules the cases fix: a name taken from an address is its last path part without the query,
// so sport.ts?token=1 gives sport.ts. It is percent-decoded unless that would bring in a line
// break, so a%0D%0Ab.ts stays encoded. Header values are written after a bar with their own &, |
// and = encoded, so X&Y|Z becomes X%26Y%7CZ and cannot be taken for a separator. A field in the
// address wins over a VLC option, and an option wins over an attribute. For rtsp addresses the
// header fields are dropped.
INSTANTIATE_TEST_SUITE_P(
    Playlists, M3uPlaylistTest,
    testing::Values(
        PlaylistCase{"PlainEntriesAreNamedByTheirLastPathPart",
                     "news.ts\nhttp://h.example/live/sport.ts?token=1\n\nudp://@239.0.0.1:1234\n",
                     kLocal,
                     {"news.ts|/srv/tv/news.ts", "sport.ts|http://h.example/live/sport.ts?token=1",
                      "udp://@239.0.0.1:1234|udp://@239.0.0.1:1234"}},
        PlaylistCase{"ExtendedTitlesInUtf8",
                     "#EXTM3U\n#EXTINF:-1,Первый канал\nhttp://h.example/1.ts\n"
                     "#EXTINF:0, Россия 24 \nhttp://h.example/2.ts\n",
                     kNetwork,
                     {QStringLiteral("Первый канал|http://h.example/1.ts"),
                      QStringLiteral("Россия 24|http://h.example/2.ts")}},
        PlaylistCase{"Windows1251WhenNotUtf8",
                     "#EXTM3U\n#EXTINF:-1,\xD0\xEE\xF1\xF1\xE8\xFF\nhttp://h.example/r.ts\n",
                     kNetwork,
                     {QStringLiteral("Россия|http://h.example/r.ts")}},
        PlaylistCase{"ByteOrderMarkAndCrlf",
                     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Канал\r\nhttp://h.example/k.ts\r\n",
                     kNetwork,
                     {QStringLiteral("Канал|http://h.example/k.ts")}},
        PlaylistCase{"CrLineEnds",
                     "#EXTM3U\r#EXTINF:-1,Канал\rhttp://h.example/k.ts\rhttp://h.example/l.ts\r",
                     kNetwork,
                     {QStringLiteral("Канал|http://h.example/k.ts"), "l.ts|http://h.example/l.ts"}},
        PlaylistCase{"NamesOfAddressesStayOneLine",
                     "#EXTM3U\nhttp://h.example/a%0D%0Ab.ts\nhttp://h.example/%D0%9F%20%D1%8F.ts\n",
                     kNetwork,
                     {"a%0D%0Ab.ts|http://h.example/a%0D%0Ab.ts",
                      QStringLiteral("П я.ts|http://h.example/%D0%9F%20%D1%8F.ts")}},
        PlaylistCase{"Utf16BigEndianWithMark",
                     "\xFE\xFF" + Utf16(QStringEncoder::Utf16BE, kUtf16Playlist),
                     kNetwork,
                     {QStringLiteral("Первый канал|http://h.example/1.ts")}},
        PlaylistCase{"Utf16LittleEndianWithoutMark",
                     Utf16(QStringEncoder::Utf16LE, kUtf16Playlist),
                     kNetwork,
                     {QStringLiteral("Первый канал|http://h.example/1.ts")}},
        PlaylistCase{"Utf16BigEndianWithoutMark",
                     Utf16(QStringEncoder::Utf16BE, kUtf16Playlist),
                     kNetwork,
                     {QStringLiteral("Первый канал|http://h.example/1.ts")}},
        PlaylistCase{
            "CommasInQuotedAttributesAreNoTitle",
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-name=\"A, B\" group-title=\"News, Sport\",Channel, One\n"
            "http://h.example/1.ts\n"
            "#EXTINF:-1 tvg-id=\"x,y\"\nhttp://h.example/untitled.ts\n",
            kNetwork,
            {"Channel, One|http://h.example/1.ts", "untitled.ts|http://h.example/untitled.ts"}},
        PlaylistCase{"GroupsAndCommentsAreNoNames",
                     "#EXTM3U url-tvg=\"http://epg.example/\"\n#EXTINF:-1 group-title=\"G\",N\n"
                     "#EXTGRP:Films\n# a comment\nhttp://h.example/n.ts\n#EXTGRP:Other\n"
                     "http://h.example/m.ts\n",
                     kNetwork,
                     {"N|http://h.example/n.ts", "m.ts|http://h.example/m.ts"}},
        PlaylistCase{"RelativeEntriesAgainstAUrl",
                     "ch/1.ts\n/root.ts\n../up.ts\n//other.example/o.ts\n",
                     kNetwork,
                     {"1.ts|http://provider.example/lists/ch/1.ts",
                      "root.ts|http://provider.example/root.ts",
                      "up.ts|http://provider.example/up.ts", "o.ts|http://other.example/o.ts"}},
        PlaylistCase{
            "RelativeEntriesAgainstAFile",
            "ch/1.ts\n../x.ts\n/abs/y.ts\nfile:///srv/z.ts\n",
            kLocal,
            {"1.ts|/srv/tv/ch/1.ts", "x.ts|/srv/x.ts", "y.ts|/abs/y.ts", "z.ts|file:///srv/z.ts"}},
        PlaylistCase{
            "VlcHeaderOptionsGoIntoTheirEntrysAddress",
            "#EXTM3U\n#EXTINF:-1,H\n#EXTVLCOPT:http-user-agent=Foo/1.0 (X&Y|Z)\n"
            "#EXTVLCOPT:http-referrer=http://site.example/?a=1\n"
            "#EXTVLCOPT:network-caching=1000\nhttp://h.example/a.ts\n"
            "#EXTINF:-1,Plain\nhttp://h.example/b.ts\n"
            "#EXTVLCOPT:http-user-agent=Foo\nhttp://h.example/c.ts|X-Token=1\n"
            "#EXTVLCOPT:http-user-agent=Foo\nrtsp://h.example/d\n",
            kNetwork,
            {"H|http://h.example/a.ts|User-Agent=Foo/1.0 (X%26Y%7CZ)"
             "&Referer=http://site.example/?a%3D1",
             "Plain|http://h.example/b.ts", "c.ts|http://h.example/c.ts|X-Token=1&User-Agent=Foo",
             "d|rtsp://h.example/d"}},
        PlaylistCase{
            "HeaderAttributesGoIntoTheirEntrysAddressUnlessAnOptionOrTheAddressGivesThem",
            "#EXTM3U\n#EXTINF:-1 user-agent=\"Box/2 (A&B)\" http-referrer=\"http://r.example/\",A\n"
            "http://h.example/a.ts\n"
            "#EXTINF:-1 http-user-agent=\"Attr\" referer=\"http://attr.example/\",B\n"
            "#EXTVLCOPT:http-user-agent=Option\nhttp://h.example/b.ts\n"
            "#EXTINF:-1 user-agent=\"Attr\" referer=\"http://attr.example/\",C\n"
            "http://h.example/c.ts|User-Agent=Own\n"
            "#EXTINF:-1 User-Agent=Bare,D\nhttp://h.example/d.ts\n"
            "#EXTINF:-1 user-agent=\"Attr\",E\nrtsp://h.example/e\n"
            "#EXTINF:-1,F\nhttp://h.example/f.ts\n",
            kNetwork,
            {"A|http://h.example/a.ts|User-Agent=Box/2 (A%26B)&Referer=http://r.example/",
             "B|http://h.example/b.ts|User-Agent=Option&Referer=http://attr.example/",
             "C|http://h.example/c.ts|User-Agent=Own&Referer=http://attr.example/",
             "D|http://h.example/d.ts|User-Agent=Bare", "E|rtsp://h.example/e",
             "F|http://h.example/f.ts"}},
        PlaylistCase{"TheAddresssOwnFieldsAreThoseAfterItsLastBar",
                     "#EXTM3U\n#EXTINF:-1 user-agent=\"Attr\",G\n"
                     "http://h.example/g|x?y|User-Agent=Own\n",
                     kNetwork,
                     {"G|http://h.example/g|x?y|User-Agent=Own"}},
        PlaylistCase{
            "EmptyPlaylist", "#EXTM3U\n\n# nothing here\n#EXTINF:-1,Orphan\n", kNetwork, {}},
        PlaylistCase{"NetworkPlaylistNamesOnlyNetworkStreams",
                     "#EXTINF:-1,Secret\nfile:///etc/passwd\nFILE:/etc/shadow\nfd://0\n"
                     "av://lavfi:testsrc\nedl://%10%/etc/passwd\nhttp://h.example/ok.ts\n",
                     kNetwork,
                     {"ok.ts|http://h.example/ok.ts"}},
        PlaylistCase{"LocalPlaylistMayNameLocalFiles",
                     "file:///etc/hosts\n/etc/hosts\n",
                     kLocal,
                     {"hosts|file:///etc/hosts", "hosts|/etc/hosts"}},
        PlaylistCase{"NameWithEqualsIsKeptWhole",
                     "#EXTINF:-1,a=b\nhttp://h.example/x.ts\n",
                     kNetwork,
                     {"a=b|http://h.example/x.ts"}}),
    [](const testing::TestParamInfo<PlaylistCase>& info) { return info.param.label; });

// The title of an #EXTINF line is what follows its first comma outside quoted attributes.
struct TitleCase {
  const char* label;
  // The whole #EXTINF line without its line end; the test puts the header before it and an address
  // after it.
  const char* info;
  // UTF-8, like the input. Where the line gives no title this is e.ts, the last path part of the
  // address the test adds.
  const char* expected;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.label; }

class M3uTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(M3uTitleTest, NamesTheEntry) {
  const QByteArray text = QByteArray("#EXTM3U\n") + GetParam().info + "\nhttp://h.example/e.ts\n";
  const M3uPlaylist playlist = ParseM3u(text, kNetwork);
  // Stops the test here when the count is wrong, because front() on an empty list is undefined.
  ASSERT_EQ(playlist.entries.size(), 1u);
  EXPECT_EQ(playlist.entries.front().name, QString::fromUtf8(GetParam().expected));
}

// Quotes matter only before the title. With commas in both tvg-name and group-title, the title
// starts at the comma after the last closing quote; from there on quotes and commas are ordinary
// text, so an unclosed quote loses nothing. Spaces are trimmed at the two ends only, which keeps
// the inner ones in "Канал ,  2". A missing title and an empty one both fall back to the address.
INSTANTIATE_TEST_SUITE_P(
    Titles, M3uTitleTest,
    testing::Values(
        TitleCase{"Plain", "#EXTINF:-1,Дом кино", "Дом кино"},
        TitleCase{"CommaInTitle", "#EXTINF:-1,Дом кино, HD", "Дом кино, HD"},
        TitleCase{"CommasInAttributes",
                  "#EXTINF:-1 tvg-name=\"Дом кино, HD\" group-title=\"Кино, сериалы\",Дом кино",
                  "Дом кино"},
        TitleCase{"CommasInAttributesAndTitle",
                  "#EXTINF:-1 tvg-name=\"Дом кино, HD\" group-title=\"Кино, сериалы\",Дом кино, HD",
                  "Дом кино, HD"},
        TitleCase{"QuotesAndCommaInTitle", "#EXTINF:-1,Кино \"Премьера\", HD",
                  "Кино \"Премьера\", HD"},
        TitleCase{"UnclosedQuoteInTitle", "#EXTINF:-1,Say \"hi, there", "Say \"hi, there"},
        TitleCase{"OnlyTheTitleIsTrimmed", "#EXTINF:-1 tvg-id=\"a\",  Канал ,  2  ", "Канал ,  2"},
        TitleCase{"NoCommaIsNoTitle", "#EXTINF:-1 tvg-id=\"x,y\"", "e.ts"},
        TitleCase{"EmptyTitle", "#EXTINF:-1 tvg-id=\"x\",", "e.ts"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.label; });

TEST(M3uPlaylistHlsTest, AnHlsPlaylistIsOneStream) {
  const M3uPlaylist playlist =
      ParseM3u("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n", kNetwork);
  // The address line here is a variant of one programme, not a channel, so what counts is the flag
  // and not the entries.
  EXPECT_TRUE(playlist.hls);
}

// Numbering starts at 1 and goes into the guide id, the title and the address alike, so an entry's
// number tells its place in the playlist and shows which entries were kept.
QByteArray NumberedPlaylist(int entries) {
  QByteArray text = "#EXTM3U\n";
  for (int i = 1; i <= entries; ++i) {
    const QByteArray number = QByteArray::number(i);
    text += "#EXTINF:-1 tvg-id=\"" + number + "\",Канал " + number + "\nhttp://h.example/" +
            number + ".ts\n";
  }
  return text;
}

TEST(M3uPlaylistBoundTest, ReadsTwentyThousandEntries) {
  const M3uPlaylist playlist = ParseM3u(NumberedPlaylist(20'000), kNetwork);
  ASSERT_EQ(playlist.entries.size(), 20'000u);
  // Compares whole entries, so the members not given here, such as the logo, must be empty as
  // well. The third value is the guide id from tvg-id.
  EXPECT_EQ(playlist.entries.front(),
            (PlaylistEntry{QStringLiteral("Канал 1"), "http://h.example/1.ts", "1"}));
  EXPECT_EQ(playlist.entries.back(),
            (PlaylistEntry{QStringLiteral("Канал 20000"), "http://h.example/20000.ts", "20000"}));
}

// Five entries more than the bound are offered. As numbering starts at 1, a last address that
// carries the bound itself proves that the first entries were kept and the surplus was dropped
// from the end.
TEST(M3uPlaylistBoundTest, KeepsNoMoreThanTheEntryBound) {
  const M3uPlaylist playlist =
      ParseM3u(NumberedPlaylist(static_cast<int>(kMaxPlaylistEntries) + 5), kNetwork);
  ASSERT_EQ(playlist.entries.size(), kMaxPlaylistEntries);
  EXPECT_EQ(playlist.entries.back().address,
            QStringLiteral("http://h.example/%1.ts").arg(kMaxPlaylistEntries));
}

TEST(M3uPlaylistBoundTest, BytesPastTheBoundAreCutAtALineEnd) {
  // Long lines, so that the byte bound comes before the entry bound.
  const QByteArray line = "http://h.example/" + QByteArray(200, 'c') + ".ts\n";
  // Each line is 221 bytes: 17 before the run of c, 200 in it and 4 after. The loop stops at the
  // first line that passes the bound, so the text is too long by one line at most.
  QByteArray bytes;
  while (bytes.size() <= kMaxPlaylistBytes) bytes += line;
  // Shortens the array in place, so the checks below see the cut text.
  BoundPlaylistBytes(bytes);
  EXPECT_LE(bytes.size(), kMaxPlaylistBytes);
  // A cut in the middle of a line would leave a shortened address, which would be read as a
  // channel of its own.
  EXPECT_TRUE(bytes.endsWith(line));
  const M3uPlaylist playlist = ParseM3u(bytes, kNetwork);
  // Each line is a bare address and gives one entry, so the division is exact once the text ends
  // with a whole line. The counts would differ if the entry bound had come first.
  EXPECT_EQ(static_cast<qsizetype>(playlist.entries.size()), bytes.size() / line.size());
}

}  // namespace

// The attributes that tie entries to a programme guide, and the guides the header names.
TEST(M3uGuideAttributesTest, EntriesKeepTheirGuideIdNameAndLogo) {
  // The header names guides in two attributes, each a comma-separated list. They are joined in
  // order, the space after a comma is trimmed, and b.xml, named in both, is kept once, so four
  // names give three guides.
  const M3uPlaylist playlist = ParseM3u(
      "#EXTM3U url-tvg=\"http://g.example/a.xml.gz, http://g.example/b.xml\" "
      "x-tvg-url=\"http://g.example/b.xml,http://g.example/c.xml\"\n"
      "#EXTINF:-1 tvg-id=\"first.ru\" tvg-name=\"Первый HD\" tvg-logo=\"http://l.example/1.png\","
      "Первый\nhttp://h.example/1.ts\n"
      "#EXTINF:-1 TVG-ID=bare,Second\nhttp://h.example/2.ts\n"
      "#EXTINF:-1,Third\nhttp://h.example/3.ts\n",
      kNetwork);
  EXPECT_EQ(playlist.guides, (QStringList{"http://g.example/a.xml.gz", "http://g.example/b.xml",
                                          "http://g.example/c.xml"}));
  ASSERT_EQ(playlist.entries.size(), 3u);
  EXPECT_EQ(playlist.entries[0].guideId, "first.ru");
  EXPECT_EQ(playlist.entries[0].guideName, QStringLiteral("Первый HD"));
  EXPECT_EQ(playlist.entries[0].logo, "http://l.example/1.png");
  EXPECT_EQ(playlist.entries[0].name, QStringLiteral("Первый"));
  // The attribute is written in capitals and without quotes: names match in any case, and a bare
  // value ends at the comma that starts the title.
  EXPECT_EQ(playlist.entries[1].guideId, "bare");
  // Attributes belong to their own entry; nothing carries over from the entries before.
  EXPECT_TRUE(playlist.entries[2].guideId.isEmpty());
  EXPECT_TRUE(playlist.entries[2].logo.isEmpty());
}

TEST(M3uGuideAttributesTest, OnlyALocalPlaylistNamesLocalGuides) {
  // One guide of each kind: an absolute path, a file URL, a relative path, an ftp address and an
  // https address.
  const QByteArray header =
      "#EXTM3U url-tvg=\"/etc/passwd,file:///srv/epg.xml,epg/local.xml,ftp://g.example/x.xml\" "
      "x-tvg-url=\"https://g.example/a.xml\"\n";
  // Unlike a relative entry, a relative guide is not resolved against the network location but
  // left out with the local ones.
  EXPECT_EQ(ParseM3u(header, kNetwork).guides, QStringList{"https://g.example/a.xml"});
  // Guides in local files come out as plain paths, the file URL included, and the relative one is
  // resolved against the playlist's directory. The ftp guide is left out here too.
  EXPECT_EQ(ParseM3u(header, kLocal).guides,
            (QStringList{"/etc/passwd", "/srv/epg.xml", "/srv/tv/epg/local.xml",
                         "https://g.example/a.xml"}));
}

TEST(M3uGuideAttributesTest, APlaylistWithoutAGuideNamesNone) {
  // No guide means an empty list, not a list with an empty name in it.
  EXPECT_TRUE(
      ParseM3u("#EXTM3U\n#EXTINF:-1,A\nhttp://h.example/a.ts\n", kNetwork).guides.isEmpty());
}
