/*
 * Runs one GET on a libcurl easy handle and turns its callbacks into calls to the sink. The
 * constructor sets the handle up and adds it to the multi handle; body bytes then come through
 * WriteBody to Write, which first has Respond read the status and headers. libcurl's result comes
 * to Done, which picks the TransferEnd. A timer, restarted by each arrival, ends the transfer when
 * nothing comes. Both ways out go through End, which tells the sink once.
 */
#include "platform/net/Transfer.h"

#include <curl/curl.h>

#include "platform/net/CurlMulti.h"
#include "platform/net/ProxyChoice.h"
#include "platform/net/TlsPolicy.h"

namespace {

constexpr long kMaxRedirections = 5;

std::size_t WriteBody(char* bytes, std::size_t /*one*/, std::size_t size, void* transfer) {
  return static_cast<Transfer*>(transfer)->Write(bytes, size);
}

bool Success(int status) { return status >= 200 && status < 300; }

// bodyCame turns only a timeout and the codes not listed here into Finished; the connection,
// certificate and redirection codes keep their own end even after bytes have come.
TransferEnd EndOfFailure(CURLcode code, bool bodyCame) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
      return TransferEnd::Unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return TransferEnd::Insecure;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TransferEnd::Misdirected;
    case CURLE_OPERATION_TIMEDOUT:
      return bodyCame ? TransferEnd::Finished : TransferEnd::Silent;
    default:
      // A stream that broke off after its first bytes was not refused.
      return bodyCame ? TransferEnd::Finished : TransferEnd::Closed;
  }
}

}  // namespace

struct Transfer::Easy {
  CURL* handle = curl_easy_init();
  curl_slist* fields = nullptr;
  // A radio server's "ICY 200 OK" is a success, as the engine takes it.
  curl_slist* successes = curl_slist_append(nullptr, "ICY 200");

  // The handle goes before the lists, since libcurl keeps pointers to them and makes no copies.
  ~Easy() {
    curl_easy_cleanup(handle);
    curl_slist_free_all(fields);
    curl_slist_free_all(successes);
  }
};

Transfer::Transfer(const TransferRequest& request, TransferSink& sink)
    : sink_(sink), easy_(std::make_unique<Easy>()), silenceTime_(request.silence) {
  CURL* easy = easy_->handle;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.toEncoded().constData());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirections);
  // Every encoding libcurl can decode; the body comes decoded.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // libcurl must not use signals for its timeouts in a program with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  if (!request.userAgent.isEmpty())
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.constData());
  if (!request.referrer.isEmpty())
    curl_easy_setopt(easy, CURLOPT_REFERER, request.referrer.constData());
  for (const auto& [name, value] : request.fields)
    easy_->fields = curl_slist_append(easy_->fields, (name + ": " + value).constData());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, easy_->fields);
  curl_easy_setopt(easy, CURLOPT_HTTP200ALIASES, easy_->successes);
  if (const QByteArray proxy = ProxyFor(request.url); !proxy.isEmpty())
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
  if (const QByteArray trusted = TrustedCertificatesFile(); !trusted.isEmpty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, trusted.constData());
    // Without this the certificate directory libcurl was built with would still count beside the
    // named file.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  silence_.setSingleShot(true);
  QObject::connect(&silence_, &QTimer::timeout, &silence_, [this] {
    // The handle leaves the multi handle first, because the sink may destroy this transfer inside
    // End.
    curlmulti::Remove(easy_->handle);
    End(responded_ ? TransferEnd::Finished : TransferEnd::Silent);
  });
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // Started before the transfer is added, so a server that never answers is noticed too.
  silence_.start(silenceTime_);
  curlmulti::Add(easy, [this](CURLcode code) { Done(code); });
}

Transfer::~Transfer() { curlmulti::Remove(easy_->handle); }

// Does nothing unless the transfer is paused. paused_ is cleared before libcurl goes on, since
// Write may be called again at once and find the sink still full. The silence time starts afresh,
// as the pause was not the server's.
void Transfer::Resume() {
  if (!std::exchange(paused_, false) || ended_) return;
  silence_.start(silenceTime_);
  curlmulti::Resume(easy_->handle);
}

// Reads the reply's details from the handle into response_, and tells the sink only when the
// status is 200 to 299. The strings belong to libcurl, so they are copied. For a 404, responded_
// stays false and the sink first hears of the reply in Ended.
void Transfer::Respond() {
  CURL* easy = easy_->handle;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  response_.status = static_cast<int>(status);
  const char* type = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
  response_.contentType = type ? QByteArray(type) : QByteArray();
  const char* location = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &location);
  response_.location = QUrl::fromEncoded(location ? QByteArray(location) : QByteArray());
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  response_.length = length;
  curl_header* ranges = nullptr;
  // Request -1 is the last one made, so a field sent with a redirection is not taken for the final
  // reply's.
  response_.byteRanges =
      curl_easy_header(easy, "Accept-Ranges", 0, CURLH_HEADER, -1, &ranges) == CURLHE_OK &&
      QByteArray(ranges->value).trimmed().compare("bytes", Qt::CaseInsensitive) == 0;
  responded_ = Success(response_.status);
  if (responded_) sink_.Responded(response_);
}

// The return value steers libcurl: the full size goes on, the pause code makes it keep these bytes
// and give them again later, and 0 aborts with CURLE_WRITE_ERROR, which Done then reads with
// stopped_ and the status.
std::size_t Transfer::Write(const char* bytes, std::size_t size) {
  if (!responded_) {
    Respond();
    // The body of a refusal is not read.
    if (!responded_) return 0;
  }
  silence_.start(silenceTime_);
  switch (sink_.Received(QByteArrayView(bytes, static_cast<qsizetype>(size)))) {
    case TransferSink::Take::Taken:
      return size;
    case TransferSink::Take::Full:
      paused_ = true;
      // While paused, silence is the reader's doing and must not end the transfer.
      silence_.stop();
      return CURL_WRITEFUNC_PAUSE;
    case TransferSink::Take::Enough:
      stopped_ = true;
      return 0;
  }
  return 0;
}

void Transfer::Done(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  // Checked first, because a stop by the sink also arrives as CURLE_WRITE_ERROR.
  if (stopped_) {
    End(TransferEnd::Stopped);
    return;
  }
  // Taken before Respond can set responded_, so that it tells only of bytes that came.
  const bool bodyCame = responded_;
  // A reply without a body, such as a 204, never reaches Write; this lets the sink hear Responded
  // before Ended. A 404 whose body Write turned away comes here with CURLE_WRITE_ERROR and ends as
  // Refused.
  if (!responded_ && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) Respond();
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && response_.status > 0)) {
    End(responded_ ? TransferEnd::Finished : TransferEnd::Refused);
  } else {
    End(EndOfFailure(code, bodyCame));
  }
}

// The sink may destroy the transfer in Ended, so no member may be touched after that call.
void Transfer::End(TransferEnd end) {
  silence_.stop();
  if (std::exchange(ended_, true)) return;
  sink_.Ended(end, response_);
}
