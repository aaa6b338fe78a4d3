/*
 * Turns a track's language code into a Russian name by a linear search of a small table, and falls
 * back to the title and then to the code itself.
 */
#include "app/SoundTrackName.h"

#include <array>

namespace {

struct Language {
  const char* shortCode;
  const char* code;
  // Differs from code in some rows, as "ger" and "deu" for German; both must match.
  const char* bibliographicCode;
  const char16_t* name;
};

constexpr std::array kLanguages{
    Language{"ru", "rus", "rus", u"русский"},     Language{"en", "eng", "eng", u"английский"},
    Language{"uk", "ukr", "ukr", u"украинский"},  Language{"be", "bel", "bel", u"белорусский"},
    Language{"kk", "kaz", "kaz", u"казахский"},   Language{"de", "deu", "ger", u"немецкий"},
    Language{"fr", "fra", "fre", u"французский"}, Language{"es", "spa", "spa", u"испанский"},
    Language{"it", "ita", "ita", u"итальянский"}, Language{"tr", "tur", "tur", u"турецкий"},
};

}  // namespace

QString SoundTrackName(const QString& language, const QString& title) {
  // Only the comparison uses lower case, so "GER" matches; an unknown code is returned with its
  // own case.
  const QString code = language.toLower();
  for (const Language& known : kLanguages) {
    if (code == QLatin1String(known.shortCode) || code == QLatin1String(known.code) ||
        code == QLatin1String(known.bibliographicCode))
      return QString::fromUtf16(known.name);
  }
  return title.isEmpty() ? language : title;
}
