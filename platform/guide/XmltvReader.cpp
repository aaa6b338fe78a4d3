/*
 * Feeds a guide file, unpacked by zlib, piece by piece to an expat parser and hands finished
 * channels and programmes to a sink. ReadXmltvFile drives the loop and Parse passes a piece to
 * expat, which calls back through static functions into Start, Characters and End. Those three
 * share depth_, the two in-flags and text_, which tell what is open and where text belongs. One
 * channel and one programme object are reused, so a sink must copy what it wants to keep. When a
 * read fails, what the sink already received is not taken back.
 */
#include "platform/guide/XmltvReader.h"

#include <expat.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/guide/XmltvTime.h"

namespace {

constexpr unsigned kPieceBytes = 256 * 1024;

// Appends what fits of `text` within `bound` bytes, never cutting a UTF-8 character.
void AppendBounded(std::string& into, std::string_view text, std::size_t bound) {
  if (into.size() >= bound) return;
  std::size_t room = std::min(text.size(), bound - into.size());
  // text[room] is the first byte left out; while it is a continuation byte the cut would split a
  // character, so it moves back. With 5 bytes of room and "abcdé", where é fills bytes 4 and 5,
  // room drops from 5 to 4.
  if (room < text.size()) {
    while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
  }
  into.append(text.data(), room);
}

// Expat passes names and values in turn, ended by a null. The value returned is expat's own and
// lasts only as long as the callback, so callers copy or parse it at once.
const char* Attribute(const XML_Char** attributes, const char* name) {
  for (; attributes[0] != nullptr; attributes += 2) {
    if (std::strcmp(attributes[0], name) == 0) return attributes[1];
  }
  return nullptr;
}

// Where character data goes while it is read.
enum class Text { None, DisplayName, Title, Description };

class XmltvParser {
 public:
  // Naming the encoding here overrides the one the document declares. Expat keeps `this` as its
  // user data, so the object must stay where it was built.
  explicit XmltvParser(XmltvSink& sink) : sink_(sink), parser_(XML_ParserCreate("UTF-8")) {
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &XmltvParser::OnStart, &XmltvParser::OnEnd);
    XML_SetCharacterDataHandler(parser_.get(), &XmltvParser::OnText);
    XML_SetEntityDeclHandler(parser_.get(), &XmltvParser::OnEntityDeclaration);
    XML_SetExternalEntityRefHandler(parser_.get(), &XmltvParser::OnExternalEntity);
    XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  }

  // Parses one piece; false when the guide is given up on.
  bool Parse(const char* bytes, int size, bool last) {
    if (XML_Parse(parser_.get(), bytes, size, last ? 1 : 0) != XML_STATUS_OK) {
      // When a handler has refused the guide, expat reports just an aborted parse; the handler's
      // own reason is already in error_ and stays.
      if (error_.empty()) error_ = XML_ErrorString(XML_GetErrorCode(parser_.get()));
      return false;
    }
    // Both fed_ and lastEvent_ count unpacked bytes from the start, so their difference is what
    // has passed since the last tag or text. Counted from byte 0, four silent pieces of 256 KiB
    // just reach the bound and pass; a fifth is refused.
    fed_ += static_cast<std::size_t>(size);
    // A piece of markup that never ends would be held whole by the parser.
    if (fed_ - lastEvent_ > kMaxXmltvMarkupBytes) return Refuse("markup too long");
    if (last && !sawGuide_) return Refuse("no XMLTV guide");
    return true;
  }

  // Keeps the first reason given and stops expat for good, as XML_FALSE makes the stop one that
  // cannot be resumed. It returns false so that Parse can pass the result straight on.
  bool Refuse(const char* why) {
    if (error_.empty()) error_ = why;
    XML_StopParser(parser_.get(), XML_FALSE);
    return false;
  }

  const std::string& Error() const { return error_; }

 private:
  static XmltvParser& Of(void* data) { return *static_cast<XmltvParser*>(data); }

  void Seen() { lastEvent_ = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_.get())); }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Of(data).Start(name, attributes);
  }
  static void XMLCALL OnEnd(void* data, const XML_Char* name) { Of(data).End(name); }
  static void XMLCALL OnText(void* data, const XML_Char* text, int size) {
    Of(data).Characters(std::string_view(text, static_cast<std::size_t>(size)));
  }
  static void XMLCALL OnEntityDeclaration(void* data, const XML_Char* /*name*/, int /*parameter*/,
                                          const XML_Char* /*value*/, int /*size*/,
                                          const XML_Char* /*base*/, const XML_Char* /*system*/,
                                          const XML_Char* /*publicId*/,
                                          const XML_Char* /*notation*/) {
    // Refusing at the declaration comes before any use of the entity could be expanded.
    Of(data).Refuse("entity declared");
  }
  static int XMLCALL OnExternalEntity(XML_Parser parser, const XML_Char* /*context*/,
                                      const XML_Char* /*base*/, const XML_Char* /*system*/,
                                      const XML_Char* /*publicId*/) {
    // This callback gets the parser itself rather than the user data, so the object has to be
    // asked for.
    Of(XML_GetUserData(parser)).Refuse("external entity");
    return XML_STATUS_ERROR;
  }

  void Start(std::string_view name, const XML_Char** attributes) {
    Seen();
    // The root has depth 1, and End undoes this step. With a bound of 16, the seventeenth nested
    // element ends the read.
    if (++depth_ > kMaxXmltvDepth) {
      Refuse("nested too deep");
      return;
    }
    if (depth_ == 1) {
      sawGuide_ = name == "tv";
      if (!sawGuide_) Refuse("no XMLTV guide");
    } else if (depth_ == 2 && name == "channel") {
      StartChannel(attributes);
    } else if (depth_ == 2 && name == "programme") {
      StartProgramme(attributes);
    } else if (depth_ == 3) {
      StartText(name);
    }
  }

  void StartChannel(const XML_Char** attributes) {
    const char* id = Attribute(attributes, "id");
    // A channel without an id is passed over: with the flag down, its names are not collected and
    // End does not hand it on.
    inChannel_ = id != nullptr;
    channel_.id.clear();
    channel_.displayNames.clear();
    if (inChannel_) AppendBounded(channel_.id, id, kMaxXmltvNameBytes);
  }

  void StartProgramme(const XML_Char** attributes) {
    inProgramme_ = ReadProgrammeTimes(attributes);
    if (!inProgramme_) return;
    programme_.channel.clear();
    // The attribute cannot be null here, because ReadProgrammeTimes has already returned false
    // without it.
    AppendBounded(programme_.channel, Attribute(attributes, "channel"), kMaxXmltvNameBytes);
    programme_.title.clear();
    programme_.description.clear();
    titleTaken_ = false;
    descriptionTaken_ = false;
  }

  // A programme needs a channel and a start; a stop, when given, must be after the start.
  bool ReadProgrammeTimes(const XML_Char** attributes) {
    const char* start = Attribute(attributes, "start");
    const char* stop = Attribute(attributes, "stop");
    if (Attribute(attributes, "channel") == nullptr || start == nullptr) return false;
    const std::optional<std::int64_t> startTime = ParseXmltvTime(start);
    if (!startTime) return false;
    // The fields may be half filled when a later test fails; that does no harm, since inProgramme_
    // is then false and the programme is not handed on.
    programme_.start = *startTime;
    programme_.stop = 0;
    if (stop == nullptr) return true;
    const std::optional<std::int64_t> stopTime = ParseXmltvTime(stop);
    if (!stopTime || *stopTime <= *startTime) return false;
    programme_.stop = *stopTime;
    return true;
  }

  void StartText(std::string_view name) {
    if (inChannel_ && name == "display-name") {
      // The empty name is added first so that Characters has a last element to append to.
      channel_.displayNames.emplace_back();
      text_ = Text::DisplayName;
    } else if (inProgramme_ && name == "title" && !titleTaken_) {
      text_ = Text::Title;
    } else if (inProgramme_ && name == "desc" && !descriptionTaken_) {
      text_ = Text::Description;
    }
  }

  // Expat may deliver one text in several calls, so each is appended. Text inside deeper elements
  // joins it too, because text_ is reset only when an element of depth 3 ends.
  void Characters(std::string_view text) {
    Seen();
    switch (text_) {
      case Text::None:
        return;
      case Text::DisplayName:
        AppendBounded(channel_.displayNames.back(), text, kMaxXmltvNameBytes);
        return;
      case Text::Title:
        AppendBounded(programme_.title, text, kMaxXmltvTitleBytes);
        return;
      case Text::Description:
        AppendBounded(programme_.description, text, kMaxXmltvDescriptionBytes);
        return;
    }
  }

  void End(std::string_view name) {
    Seen();
    if (depth_ == 3) {
      // A title or description counts as taken once its element ends, even an empty one, so a
      // second, perhaps in another language, is ignored.
      titleTaken_ = titleTaken_ || text_ == Text::Title;
      descriptionTaken_ = descriptionTaken_ || text_ == Text::Description;
      text_ = Text::None;
    } else if (depth_ == 2 && name == "channel" && inChannel_) {
      sink_.Channel(channel_);
      inChannel_ = false;
    } else if (depth_ == 2 && name == "programme" && inProgramme_) {
      sink_.Programme(programme_);
      inProgramme_ = false;
    }
    // Comes last because the tests above need the depth of the element being closed.
    --depth_;
  }

  struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
  };

  XmltvSink& sink_;
  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
  std::string error_;
  std::size_t fed_ = 0;
  std::size_t lastEvent_ = 0;
  int depth_ = 0;
  bool sawGuide_ = false;
  bool inChannel_ = false;
  bool inProgramme_ = false;
  bool titleTaken_ = false;
  bool descriptionTaken_ = false;
  Text text_ = Text::None;
  XmltvChannel channel_;
  XmltvProgramme programme_;
};

struct GzClose {
  void operator()(gzFile file) const { gzclose(file); }
};

}  // namespace

XmltvOutcome ReadXmltvFile(const std::string& path, XmltvSink& sink,
                           const std::atomic<bool>& cancel) {
  // zlib reads a file that is not gzip as it is.
  const std::unique_ptr<gzFile_s, GzClose> file(gzopen(path.c_str(), "rb"));
  if (!file) return {false, "cannot open"};
  // zlib accepts a new buffer size only before the first read.
  gzbuffer(file.get(), kPieceBytes);
  XmltvParser parser(sink);
  const auto piece = std::make_unique<char[]>(kPieceBytes);
  for (;;) {
    // Tested between pieces, so a cancel takes effect after at most one more piece is read and
    // parsed.
    if (cancel.load(std::memory_order_relaxed)) return {false, "cancelled"};
    const int size = gzread(file.get(), piece.get(), kPieceBytes);
    if (size < 0) return {false, "cannot read"};
    // The read that returns 0 bytes is still passed on, as the last piece: it tells expat that the
    // document is over, so a guide cut off before its closing tag is reported as an error.
    if (!parser.Parse(piece.get(), size, size == 0)) return {false, parser.Error()};
    if (size == 0) return {true, {}};
  }
}
